#include "platform/portable/utf_strings.h"

#include <limits>

#include "platform/portable/hex_digits.h"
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

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrowed by some leads
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else
    return 0;
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Utf8WithStrayBytesNamed(std::string_view text) {
  static constexpr auto& kDigits = kUpperHexDigits;
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length != 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    const auto stray = static_cast<unsigned char>(text[at++]);
    out += "<byte 0x";
    out += kDigits[stray >> 4];
    out += kDigits[stray & 0xF];
    out += '>';
  }
  return out;
}

std::u16string_view NulTerminated(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace vtx::platform::portable
