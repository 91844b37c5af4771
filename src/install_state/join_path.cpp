#include "install_state/join_path.h"

namespace vtx::provo {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kSeparator = u'\\';

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  while (!folder.empty() && IsBlank(folder.front())) folder.remove_prefix(1);
  while (!folder.empty() && IsBlank(folder.back())) folder.remove_suffix(1);
  const bool quoted = folder.size() > 1 && folder.front() == kQuote && folder.back() == kQuote;
  if (quoted) folder = folder.substr(1, folder.size() - 2);

  std::u16string path;
  if (folder.empty()) {
    path = name;
  } else {
    path = folder;
    if (!name.empty()) {
      if (!IsSeparator(folder.back()) && !IsSeparator(name.front())) path += kSeparator;
      path += name;
    }
  }
  if (!quoted) return path;
  return kQuote + path + kQuote;
}

}  // namespace vtx::provo
