#include "drive_path.h"

namespace vtx::inspect::capture {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

std::optional<DrivePath> ParseDrivePath(std::u16string_view path) {
  constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
  if (path.substr(0, kLongPrefix.size()) == kLongPrefix) path.remove_prefix(kLongPrefix.size());
  if (path.size() < 3 || path[1] != u':' || !IsSeparator(path[2])) return std::nullopt;
  char16_t letter = path[0];
  if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter - u'A' + u'a');
  if (letter < u'a' || letter > u'z') return std::nullopt;
  DrivePath parsed;
  parsed.letter = letter;
  std::u16string part;
  const auto take = [&] {
    if (part == u"..") {
      if (!parsed.components.empty()) parsed.components.pop_back();
    } else if (!part.empty() && part != u".") {
      parsed.components.push_back(part);
    }
    part.clear();
  };
  for (std::size_t i = 3; i < path.size(); ++i) {
    if (IsSeparator(path[i]))
      take();
    else
      part += path[i];
  }
  take();
  return parsed;
}

std::u16string DrivePathText(const DrivePath& path) {
  std::u16string text;
  text += static_cast<char16_t>(path.letter - u'a' + u'A');
  text += u":";
  for (const std::u16string& part : path.components) text += u"\\" + part;
  if (path.components.empty()) text += u"\\";
  return text;
}

}  // namespace vtx::inspect::capture
