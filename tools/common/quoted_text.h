#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vtx::tools {

// Whether `text` is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// `text`'s bytes as upper-case hexadecimal digits, two a byte, byte 0 first.
std::string HexBytes(std::string_view text);

// A UTF-16 text the tools show, in UTF-8, but for a lone surrogate, which UTF-8 cannot hold: it is
// written in the three-byte form its value would have (ED A0 80 to ED BF BF), which is no UTF-8.
// So the text is not taken for well-formed (IsUtf8), its bytes keep the units exactly (a JSON
// answer gives it a NAME_hex member), and Quoted shows such a unit as <U+D800>; where UTF-8 is
// needed, ShownUtf8 makes each one U+FFFD, as the system's conversion does.
std::string WideTextBytes(std::u16string_view text);

// `text` with each lone surrogate of WideTextBytes replaced by U+FFFD.
std::string ShownUtf8(std::string_view text);

// `text` in double quotes, so that leading and trailing blanks show, with what a terminal would
// act on shown by name in angle brackets: <TAB>, <LF>, <CR>, other control bytes and DEL as
// <0x01>, the C1 controls as <U+0085>, bytes that are not UTF-8 as <byte 0xFF>. Backslashes stay
// as they are, since Windows paths are full of them. Nothing is cut.
std::string Quoted(std::string_view text);

// As Quoted, without the quotes: for a path inside a message that already says where it ends
// ("FILE:LINE: REASON").
std::string Escaped(std::string_view text);

// Quoted, for echoing outside input in a message: at most `max_bytes` of `text` are shown (cut
// at a character), and a cut one says how long it was: "abc..." (10485760 bytes).
inline constexpr std::size_t kMessageExcerptBytes = 80;
std::string QuotedForMessage(std::string_view text, std::size_t max_bytes = kMessageExcerptBytes);

// A message from a library that may carry pieces of the input (a parser's "last read" token, a
// number's digits): control bytes shown as Quoted shows them and the whole cut to `max_bytes`,
// without quotes around it.
std::string EscapedForMessage(std::string_view text, std::size_t max_bytes = 3 * kMessageExcerptBytes);

}  // namespace vtx::tools
