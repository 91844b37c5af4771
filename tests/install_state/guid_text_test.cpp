#include "install_state/guid_text.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "platform/portable/utf_strings.h"

namespace vtx::provo {
namespace {

TEST(GuidText, LaysOutTwoDrawsAsAVersion4Guid) {
  struct Case {
    std::uint64_t first, second;
    const char16_t* text;
  };
  const Case cases[] = {
      // Bytes 00..0f: fields little-endian, version nibble 4, variant bits 10.
      {0x0706050403020100, 0x0F0E0D0C0B0A0908, u"03020100-0504-4706-8809-0a0b0c0d0e0f"},
      {0, 0, u"00000000-0000-4000-8000-000000000000"},
      {~0ull, ~0ull, u"ffffffff-ffff-4fff-bfff-ffffffffffff"},
  };
  for (const Case& c : cases) EXPECT_EQ(guid_text_from_draws(c.first, c.second), c.text);
}

TEST(GuidText, RandomTextsHaveTheFormAndEveryFreeBitVaries) {
  constexpr int kDraws = 2000;
  // Positions of the hexadecimal digits in the text.
  constexpr std::array<std::size_t, 32> kDigits = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17,
                                                   19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
  std::array<int, 128> ones{};
  std::set<std::u16string> seen;
  for (int i = 0; i < kDraws; ++i) {
    const std::u16string text = make_random_guid_text();
    ASSERT_EQ(text.size(), 36u);
    for (std::size_t hyphen : {8u, 13u, 18u, 23u}) ASSERT_EQ(text[hyphen], u'-') << platform::portable::ToUtf8(text);
    ASSERT_EQ(text[14], u'4');
    ASSERT_NE(std::u16string_view(u"89ab").find(text[19]), std::u16string_view::npos);
    for (std::size_t d = 0; d < kDigits.size(); ++d) {
      const char16_t c = text[kDigits[d]];
      const bool lower_hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
      ASSERT_TRUE(lower_hex) << platform::portable::ToUtf8(text);
      const int value = c <= u'9' ? c - u'0' : c - u'a' + 10;
      for (std::size_t bit = 0; bit < 4; ++bit) ones[d * 4 + bit] += (value >> bit) & 1;
    }
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kDraws));
  for (std::size_t bit = 0; bit < 128; ++bit) {
    const std::size_t digit = bit / 4;
    const bool version = digit == 12;                  // fixed 0100
    const bool variant = digit == 16 && bit % 4 >= 2;  // fixed 10
    if (version || variant) continue;
    // 2000 fair coins: far outside 40%..60% only when a bit is stuck or copied.
    EXPECT_GT(ones[bit], kDraws * 4 / 10) << "bit " << bit;
    EXPECT_LT(ones[bit], kDraws * 6 / 10) << "bit " << bit;
  }
}

}  // namespace
}  // namespace vtx::provo
