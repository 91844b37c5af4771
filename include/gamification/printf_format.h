#pragma once

// Marks printf-style parameters for compilers that check them. `format_index` and `first_arg`
// count from 1, and constructors and member functions count `this` as 1.
#if defined(__MINGW32__)
#define VTX_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(gnu_printf, format_index, first_arg)))
#elif defined(__GNUC__)
#define VTX_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define VTX_PRINTF_FORMAT(format_index, first_arg)
#endif
