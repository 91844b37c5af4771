#pragma once

namespace vtx::platform::portable {

// The digits of hexadecimal text, by value: the hits, the fingerprint and the support tool's
// bytes are upper case, the machine files, hashes and GUIDs lower case.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit of either case, or -1 for any other character. Only the ASCII
// digits and letters count, in narrow text and UTF-16 alike (a negative `char` is no digit).
template <typename Char>
constexpr int HexDigit(Char c) {
  const auto code = static_cast<char32_t>(c);
  if (code >= U'0' && code <= U'9') return static_cast<int>(code - U'0');
  if (code >= U'a' && code <= U'f') return static_cast<int>(code - U'a') + 10;
  if (code >= U'A' && code <= U'F') return static_cast<int>(code - U'A') + 10;
  return -1;
}

}  // namespace vtx::platform::portable
