#include "frame/text_conversion.h"

#include <limits>

#include <gamification/exceptions.h>

#include "platform/text_codec.h"

namespace vtx {
namespace {

constexpr const char* kToNarrowInvalid = "to_narrow<wchar_t> invalid arguments";
constexpr int kMaxUtf8PerUnit = 3;
constexpr const char* kToWideInvalid = "to_wide<char> invalid arguments";

template <class Unit>
int Count(const Unit* text) {
  std::size_t count = 0;
  while (text[count] != 0) ++count;
  return count > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? -2 : static_cast<int>(count);
}

template <class Size>
int CheckedLength(Size size, const char* invalid_message) {
  if (size > static_cast<Size>(std::numeric_limits<int>::max()))
    throw exceptions::fatal(exceptions::as_is, invalid_message);
  return static_cast<int>(size);
}

}  // namespace

std::string to_narrow(const char16_t* text, int length) {
  if (text == nullptr && length != 0) throw exceptions::fatal(exceptions::as_is, kToNarrowInvalid);
  if (length == kNulTerminated) length = Count(text);
  std::string result;
  if (length == 0) return result;
  // No unit takes more than three bytes (a pair takes four), so a buffer of three bytes a unit
  // takes any text in one conversion; the size query would read the whole text once more.
  if (length > 0 && length <= std::numeric_limits<int>::max() / kMaxUtf8PerUnit) {
    result.resize(static_cast<std::size_t>(length) * kMaxUtf8PerUnit);
    const int written = platform::WideToUtf8(text, length, result.data(), static_cast<int>(result.size()));
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
  }
  const int size = platform::WideToUtf8(text, length, nullptr, 0);
  if (size <= 0) return result;
  result.resize(static_cast<std::size_t>(size));
  const int written = platform::WideToUtf8(text, length, result.data(), size);
  result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return result;
}

std::string to_narrow(std::u16string_view text) {
  return to_narrow(text.data(), CheckedLength(text.size(), kToNarrowInvalid));
}

std::u16string to_wide(const char* text, int length) {
  if (text == nullptr && length != 0) throw exceptions::fatal(exceptions::as_is, kToWideInvalid);
  if (length == kNulTerminated) length = Count(text);
  std::u16string result;
  if (length == 0) return result;
  const int size = platform::Utf8ToWide(text, length, nullptr, 0);
  if (size <= 0) return result;
  result.resize(static_cast<std::size_t>(size));
  const int written = platform::Utf8ToWide(text, length, result.data(), size);
  result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return result;
}

std::u16string to_wide(std::string_view text) {
  return to_wide(text.data(), CheckedLength(text.size(), kToWideInvalid));
}

}  // namespace vtx
