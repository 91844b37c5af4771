#pragma once

#include <string>
#include <string_view>

namespace vtx::platform::portable {

// Names of the emulated machine (registry keys and values, environment variables, path
// components) compare without regard to the case of the ASCII letters; other characters compare
// exactly.
constexpr char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c; }

inline std::u16string FoldedName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = FoldAscii(c);
  return folded;
}

inline bool EqualsIgnoringAsciiCase(std::u16string_view left, std::u16string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (FoldAscii(left[i]) != FoldAscii(right[i])) return false;
  return true;
}

// File-name suffixes (".dll", ".exe") compare the same way.
inline bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (FoldAscii(static_cast<unsigned char>(tail[i])) != FoldAscii(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

}  // namespace vtx::platform::portable
