#include "platform/portable/absolute_path.h"

namespace vtx::platform::portable {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The name up to the next separator; false when it is empty.
bool TakeName(std::u16string_view& rest, std::u16string_view& name) {
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  name = rest.substr(0, end);
  rest.remove_prefix(end);
  return !name.empty();
}

}  // namespace

bool IsAbsoluteWindowsPath(std::u16string_view path) {
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) return true;
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  std::u16string_view rest = path.substr(2);
  std::u16string_view server;
  std::u16string_view share;
  if (!TakeName(rest, server) || server == u"." || server == u"?") return false;
  if (rest.empty()) return false;
  rest.remove_prefix(1);
  return TakeName(rest, share);
}

bool IsAbsoluteSystemPath(std::u16string_view path) {
#ifdef _WIN32
  return IsAbsoluteWindowsPath(path);
#else
  return IsAbsoluteWindowsPath(path) || (!path.empty() && IsSeparator(path.front()));
#endif
}

}  // namespace vtx::platform::portable
