#pragma once

#include <locale>
#include <string_view>

namespace vtx::nocase {

// Compares two wide texts without regard to letter case: -1, 0 or 1. A length of -1
// (kNulTerminated) means up to the terminating NUL. With the classic locale only the ASCII
// capitals A-Z fold to small letters; any other locale folds each code unit with its wide
// lower-case mapping. Texts equal but for length order the shorter first.
//
// A null text throws exceptions::fatal with code 87 ("nocase::compare left nullparam" or
// "... right nullparam"), as does a negative length other than -1.
int compare(const char16_t* left, int left_length, const char16_t* right, int right_length, const std::locale& locale);

// The order of names in the ini reader's maps: compare with the classic locale, negative.
struct less {
  using is_transparent = void;
  bool operator()(std::u16string_view left, std::u16string_view right) const noexcept;
};

}  // namespace vtx::nocase
