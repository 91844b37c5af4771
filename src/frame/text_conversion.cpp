#include "frame/text_conversion.h"

#include <limits>

#include <gamification/exceptions.h>

#include "platform/text_codec.h"

namespace vtx {
namespace {

constexpr const char* kToNarrowInvalid = "to_narrow<wchar_t> invalid arguments";
constexpr int kMaxUtf8PerUnit = 3;
// Units converted at a time through the stack.
constexpr int kChunkUnits = 2048;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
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
  if (length <= 0) return std::string();
  // No unit takes more than three bytes (a pair takes four), so a chunk of units converts at once
  // into a buffer of three bytes a unit, without a size query that would read the text twice.
  // The buffer is on the stack and the result takes only what was written: a result of the
  // worst-case size would be cleared whole first, and for a large text be new pages each time.
  char buffer[kChunkUnits * kMaxUtf8PerUnit];
  std::string result;
  for (int done = 0; done < length;) {
    int units = length - done < kChunkUnits ? length - done : kChunkUnits;
    // A pair is never cut in two; a high surrogate last in the text is converted as it is.
    if (done + units < length && IsHighSurrogate(text[done + units - 1])) --units;
    const int written = platform::WideToUtf8(text + done, units, buffer, units * kMaxUtf8PerUnit);
    if (written <= 0) return std::string();
    if (done == 0) {
      if (units == length) return std::string(buffer, static_cast<std::size_t>(written));
      // Room for the rest at the first chunk's bytes a unit, and a little more.
      const double bytes_per_unit = static_cast<double>(written) / units;
      result.reserve(static_cast<std::size_t>(bytes_per_unit * length * 1.0625) + kMaxUtf8PerUnit);
    }
    result.append(buffer, static_cast<std::size_t>(written));
    done += units;
  }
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
