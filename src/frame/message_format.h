#pragma once

#include <cstdarg>
#include <string>

namespace vtx::exceptions::detail {

// printf-style formatting of exception messages. Both answer an empty text when the format
// cannot be applied.
std::string FormatNarrow(const char* format, std::va_list values);

// Wide formats follow the Windows wide printf family: %s and %ls take a wide (char16_t) text,
// %hs and %S a narrow one, %c a wide character and %hc and %C a narrow one; numbers take the
// usual flags, width, precision and length modifiers (hh h l ll j z t L, and I64 and I32).
std::u16string FormatWide(const char16_t* format, std::va_list values);

}  // namespace vtx::exceptions::detail
