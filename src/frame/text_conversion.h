#pragma once

#include <string>
#include <string_view>

namespace vtx {

// Length argument meaning "up to the terminating NUL".
inline constexpr int kNulTerminated = -1;

// UTF-16 to UTF-8. `length` counts UTF-16 units, or is kNulTerminated. A null text with a
// non-zero length throws exceptions::fatal; text the system cannot convert answers "".
// Ill-formed UTF-16 converts as Windows converts it (U+FFFD).
std::string to_narrow(const char16_t* text, int length = kNulTerminated);
std::string to_narrow(std::u16string_view text);

// UTF-8 to UTF-16, with the same rules; `length` counts bytes.
std::u16string to_wide(const char* text, int length = kNulTerminated);
std::u16string to_wide(std::string_view text);

}  // namespace vtx
