#include "config_text/split.h"

namespace vtx {

std::vector<std::u16string> split(std::u16string_view text, std::u16string_view delimiters) {
  std::vector<std::u16string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t delimiter = text.find_first_of(delimiters, start);
    if (delimiter == std::u16string_view::npos) {
      items.emplace_back(text.substr(start));
      return items;
    }
    items.emplace_back(text.substr(start, delimiter - start));
    start = delimiter + 1;
  }
}

}  // namespace vtx
