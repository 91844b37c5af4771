#pragma once

#include <cstddef>
#include <string_view>

namespace vtx::host {

// Whether `text` is well-formed UTF-16, which converts to UTF-8 without loss: two such names that
// differ stay different.
inline bool IsWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    if (unit > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
    ++i;
  }
  return true;
}

}  // namespace vtx::host
