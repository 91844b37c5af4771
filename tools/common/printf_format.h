#pragma once

// The format checking of a printf-like function of the tools. mingw-w64's C++ runtime formats
// with its own standard printf (%zu, %llu), not with the system's, and names that dialect in
// __MINGW_PRINTF_FORMAT; everywhere else it is plain printf.
#if defined(__MINGW_PRINTF_FORMAT)
#define GAMIFICATION_PRINTF_FORMAT(format_index, first_argument) \
  [[gnu::format(__MINGW_PRINTF_FORMAT, format_index, first_argument)]]
#else
#define GAMIFICATION_PRINTF_FORMAT(format_index, first_argument) [[gnu::format(printf, format_index, first_argument)]]
#endif
