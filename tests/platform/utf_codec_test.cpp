#include "platform/portable/utf_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/text_codec.h"
#include "utf_cases.h"

namespace vtx::platform {
namespace {

using Utf8Decoder = int (*)(const char*, int, char16_t*, int);

// Through the portable codec, and through the backend's entry points, so the Windows run checks
// the real calls against the same table (where Wine converts ill-formed UTF-8 otherwise, the
// Windows comparison names the difference; utf_codec_windows_test).
std::u16string ToWide(const std::string& text, Utf8Decoder decode = Utf8ToWide) {
  const int size = decode(text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  EXPECT_EQ(decode(text.data(), static_cast<int>(text.size()), out.data(), size), size);
  return out;
}

std::string ToUtf8(const std::u16string& text) {
  const int size = WideToUtf8(text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::string out(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), size), size);
  return out;
}

TEST(UtfCodec, Utf8ToWideTable) {
  for (const test::Utf8Case& c : test::Utf8Cases()) {
    EXPECT_EQ(ToWide(c.input, portable::Utf8ToWide), c.expected) << c.comment;
#if !defined(_WIN32)
    EXPECT_EQ(ToWide(c.input), c.expected) << c.comment << " (the backend)";
#endif
  }
}

TEST(UtfCodec, WideToUtf8Table) {
  for (const test::Utf16Case& c : test::Utf16Cases()) EXPECT_EQ(ToUtf8(c.input), c.expected) << c.comment;
}

const char* NameOf(portable::WideToUtf8Blocks blocks) {
  switch (blocks) {
    case portable::WideToUtf8Blocks::kNone: return "unit by unit";
    case portable::WideToUtf8Blocks::kSse41: return "blocks of 8";
    case portable::WideToUtf8Blocks::kAvx2: return "blocks of 16";
  }
  return "?";
}

// The fast paths run in stretches and blocks that end short of the buffer's end and of the
// text's: each case after every length of lead-in, so surrogates (a lone one at the very end
// included) fall on every edge of a stretch and of a block, into a buffer of the exact size, one
// of three bytes a unit, and one too small; by every way of encoding this processor can run.
TEST(UtfCodec, WideToUtf8CasesAtEveryOffset) {
  struct Filler {
    char16_t unit;
    const char* utf8;
  };
  const Filler fillers[] = {{u'a', "a"}, {u'\u00E9', "\xC3\xA9"}, {u'\u4E2D', "\xE4\xB8\xAD"}};
  for (const portable::WideToUtf8Blocks blocks : portable::AvailableWideToUtf8Blocks()) {
    for (const test::Utf16Case& c : test::Utf16Cases()) {
      std::u16string input;
      std::string expected;
      for (int lead_in = 0; lead_in <= 48; ++lead_in) {
        const std::u16string text = input + c.input;
        const std::string want = expected + c.expected;
        const int length = static_cast<int>(text.size());
        for (const std::size_t room : {want.size(), text.size() * 3}) {
          std::string out(room, '\0');
          const int written =
              portable::WideToUtf8Using(blocks, text.data(), length, out.data(), static_cast<int>(room));
          EXPECT_EQ(out.substr(0, static_cast<std::size_t>(written > 0 ? written : 0)), want)
              << c.comment << " after " << lead_in << " units, room " << room << ", " << NameOf(blocks);
        }
        std::string small(want.size() - 1, '\0');
        EXPECT_EQ(portable::WideToUtf8Using(blocks, text.data(), length, small.data(), static_cast<int>(small.size())),
                  0)
            << c.comment << " after " << lead_in << " units, " << NameOf(blocks);
        EXPECT_EQ(portable::WideToUtf8Using(blocks, text.data(), length, nullptr, 0), static_cast<int>(want.size()))
            << c.comment << " after " << lead_in << " units: size query";
        const Filler& filler = fillers[lead_in % 3];
        input += filler.unit;
        expected += filler.utf8;
      }
    }
  }
}

// A buffer larger than the text needs is written up to the answer's length and not beyond the
// room it gives, though blocks store more bytes than they keep.
TEST(UtfCodec, WideToUtf8WritesNothingPastTheRoom) {
  const std::u16string text = test::Repeated(u"\u4E2D\U0001F600a\u00E9", 40);  // 200 units, 400 bytes
  for (const portable::WideToUtf8Blocks blocks : portable::AvailableWideToUtf8Blocks()) {
    for (const int room : {400, 401, 420, 600}) {
      std::string out(static_cast<std::size_t>(room) + 64, '#');
      EXPECT_EQ(portable::WideToUtf8Using(blocks, text.data(), 200, out.data(), room), 400)
          << room << ", " << NameOf(blocks);
      EXPECT_EQ(out.substr(0, 400), test::Repeated("\xE4\xB8\xAD\xF0\x9F\x98\x80"
                                                   "a\xC3\xA9",
                                                   40))
          << room;
      EXPECT_EQ(out.substr(static_cast<std::size_t>(room)), std::string(64, '#')) << room << ", " << NameOf(blocks);
    }
  }
}

// Every x86 build, the 32-bit ones included, offers the blocks this processor can run (AVX2 only
// where the system saves its registers, which the processor's answer includes); the unit-by-unit
// way comes first and is always there, for processors without either.
TEST(UtfCodec, OffersTheBlocksTheProcessorCanRun) {
  const auto available = portable::AvailableWideToUtf8Blocks();
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(available.front(), portable::WideToUtf8Blocks::kNone);
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  __builtin_cpu_init();
  const bool sse41 = __builtin_cpu_supports("sse4.1") != 0;
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  EXPECT_EQ(std::find(available.begin(), available.end(), portable::WideToUtf8Blocks::kSse41) != available.end(),
            sse41 || avx2);
  EXPECT_EQ(std::find(available.begin(), available.end(), portable::WideToUtf8Blocks::kAvx2) != available.end(), avx2);
#else
  EXPECT_EQ(available.size(), 1u);
#endif
}

TEST(UtfCodec, RefusesWhatTheSystemRefuses) {
  char narrow[8];
  char16_t wide[8];
  // A buffer too small for the whole result fails rather than cutting a character.
  EXPECT_EQ(portable::WideToUtf8(u"\u00E9", 1, narrow, 1), 0);
  EXPECT_EQ(portable::Utf8ToWide("\xF0\x9F\x98\x80", 4, wide, 1), 0);
  // Negative lengths: the callers count the NUL themselves.
  EXPECT_EQ(portable::WideToUtf8(u"abc", -1, nullptr, 0), 0);
  EXPECT_EQ(portable::Utf8ToWide("abc", -1, nullptr, 0), 0);
  EXPECT_EQ(portable::Utf8ToWide(nullptr, 3, nullptr, 0), 0);
  // Nothing to convert.
  EXPECT_EQ(portable::Utf8ToWide("", 0, nullptr, 0), 0);
}

}  // namespace
}  // namespace vtx::platform
