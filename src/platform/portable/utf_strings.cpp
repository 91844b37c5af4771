#include "platform/portable/utf_strings.h"

#include <limits>

#include "platform/portable/utf_codec.h"

namespace vtx::platform::portable {
namespace {

// The codec counts in int; longer texts are cut rather than overflowing the count.
int CodecLength(std::size_t size) {
  constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<int>::max() / 3);
  return static_cast<int>(size < kLimit ? size : kLimit);
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  const int length = CodecLength(text.size());
  std::string out(static_cast<std::size_t>(length) * 3, '\0');
  const int written = WideToUtf8(text.data(), length, out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  const int length = CodecLength(text.size());
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  const int written = Utf8ToWide(text.data(), length, out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::u16string_view NulTerminated(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace vtx::platform::portable
