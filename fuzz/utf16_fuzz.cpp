// UTF-16 to UTF-8 by every way of encoding this processor can run, against a plain reference
// that goes unit by unit: the size query, an exact buffer, one byte short (refused), a larger one
// (nothing written past its room), and back to UTF-16 (the input with each lone surrogate
// replaced). The first input byte gives the larger buffer's spare room; the rest are the units,
// low byte first.
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "platform/portable/utf_codec.h"

namespace {

namespace portable = vtx::platform::portable;

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-8 of the text and the text as it comes back, lone surrogates as U+FFFD.
void Reference(const std::u16string& text, std::string& utf8, std::u16string& back) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      back += text[i];
      back += text[++i];
    } else {
      if (IsHigh(c) || IsLow(c)) c = 0xFFFD;
      back += static_cast<char16_t>(c);
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t spare = data[0];
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  std::string want;
  std::u16string back;
  Reference(text, want, back);
  const int length = static_cast<int>(text.size());
  const int need = static_cast<int>(want.size());

  for (const portable::WideToUtf8Blocks blocks : portable::AvailableWideToUtf8Blocks()) {
    FUZZ_CHECK(portable::WideToUtf8Using(blocks, text.data(), length, nullptr, 0) == need);
    if (need == 0) continue;
    std::string exact(want.size(), '\0');
    FUZZ_CHECK(portable::WideToUtf8Using(blocks, text.data(), length, exact.data(), need) == need);
    FUZZ_CHECK(exact == want);
    if (need > 1) {  // a room of 0 asks for the size
      std::string short_by_one(want.size() - 1, '\0');
      FUZZ_CHECK(portable::WideToUtf8Using(blocks, text.data(), length, short_by_one.data(), need - 1) == 0);
    }
    // The room is followed by bytes that must stay as they are.
    std::string larger(want.size() + spare + 64, '#');
    FUZZ_CHECK(portable::WideToUtf8Using(blocks, text.data(), length, larger.data(), need + static_cast<int>(spare)) ==
               need);
    FUZZ_CHECK(larger.compare(0, want.size(), want) == 0);
    FUZZ_CHECK(larger.compare(want.size() + spare, 64, std::string(64, '#')) == 0);
  }

  std::u16string wide(back.size() + 1, u'\0');
  FUZZ_CHECK(portable::Utf8ToWide(want.data(), need, wide.data(), static_cast<int>(wide.size())) ==
             static_cast<int>(back.size()));
  wide.resize(back.size());
  FUZZ_CHECK(wide == back);
  return 0;
}
