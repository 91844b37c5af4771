#include "config_text/nocase.h"

#include <algorithm>
#include <cstddef>

#include <gamification/exceptions.h>

#include "platform/error_codes.h"
#include "platform/portable/ascii_case.h"

namespace vtx::nocase {
namespace {

// The classic locale's folding, passed as a lambda so that the comparison inlines it.
constexpr auto kFoldAscii = [](char16_t unit) { return platform::portable::FoldAscii(unit); };

int CompareFolded(const char16_t* left, std::size_t left_length, const char16_t* right, std::size_t right_length,
                  auto fold) {
  const std::size_t common = std::min(left_length, right_length);
  for (std::size_t i = 0; i < common; ++i) {
    if (left[i] == right[i]) continue;
    const char16_t a = fold(left[i]);
    const char16_t b = fold(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (left_length == right_length) return 0;
  return left_length < right_length ? -1 : 1;
}

std::size_t LengthOf(const char16_t* text, int length) {
  if (length >= 0) return static_cast<std::size_t>(length);
  if (length != -1)
    throw exceptions::fatal(static_cast<std::int32_t>(platform::kErrorInvalidParameter), exceptions::as_is,
                            "nocase::compare invalid length");
  return std::u16string_view(text).size();
}

}  // namespace

int compare(const char16_t* left, int left_length, const char16_t* right, int right_length, const std::locale& locale) {
  constexpr auto kInvalidParameter = static_cast<std::int32_t>(platform::kErrorInvalidParameter);
  if (left == nullptr) throw exceptions::fatal(kInvalidParameter, exceptions::as_is, "nocase::compare left nullparam");
  if (right == nullptr)
    throw exceptions::fatal(kInvalidParameter, exceptions::as_is, "nocase::compare right nullparam");
  const std::size_t left_size = LengthOf(left, left_length);
  const std::size_t right_size = LengthOf(right, right_length);

  if (locale == std::locale::classic()) return CompareFolded(left, left_size, right, right_size, kFoldAscii);

  // Wide text here is 16-bit on every platform; the locale folds wchar_t, which is 32-bit on
  // Linux. A mapping that leaves the 16-bit range keeps the unit as it is.
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
  const auto fold = [&ctype](char16_t unit) {
    const wchar_t folded = ctype.tolower(static_cast<wchar_t>(unit));
    return (static_cast<std::uint32_t>(folded) >> 16) == 0 ? static_cast<char16_t>(folded) : unit;
  };
  return CompareFolded(left, left_size, right, right_size, fold);
}

bool less::operator()(std::u16string_view left, std::u16string_view right) const noexcept {
  return CompareFolded(left.data(), left.size(), right.data(), right.size(), kFoldAscii) < 0;
}

}  // namespace vtx::nocase
