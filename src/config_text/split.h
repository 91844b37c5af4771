#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vtx {

// The items of `text` between any of the `delimiters` characters, in order, empty ones included:
// an empty text is one empty item, a lone delimiter two. Items are neither trimmed nor unquoted.
std::vector<std::u16string> split(std::u16string_view text, std::u16string_view delimiters);

}  // namespace vtx
