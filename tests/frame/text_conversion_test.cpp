#include "frame/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include <gamification/exceptions.h>

namespace vtx {
namespace {

template <class Call>
void ExpectFatal(Call call, const char* message) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const exceptions::fatal& failure) {
    EXPECT_STREQ(failure.what(), message);
    EXPECT_EQ(failure.code(), exceptions::kNoCode);
  }
}

TEST(TextConversion, NullTextIsAllowedOnlyWithLengthZero) {
  EXPECT_EQ(to_narrow(nullptr, 0), "");
  EXPECT_EQ(to_wide(nullptr, 0), u"");
  ExpectFatal([] { (void)to_narrow(nullptr, 5); }, "to_narrow<wchar_t> invalid arguments");
  ExpectFatal([] { (void)to_narrow(nullptr, kNulTerminated); }, "to_narrow<wchar_t> invalid arguments");
  ExpectFatal([] { (void)to_wide(nullptr, 5); }, "to_wide<char> invalid arguments");
  ExpectFatal([] { (void)to_wide(nullptr, kNulTerminated); }, "to_wide<char> invalid arguments");
}

TEST(TextConversion, LengthsCountUnitsAndMinusOneStopsAtTheNul) {
  EXPECT_EQ(to_narrow(u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(to_wide("\xC3\xA9"), u"\u00E9");
  const char16_t wide[] = u"ab\0cd";
  EXPECT_EQ(to_narrow(wide, kNulTerminated), "ab");
  EXPECT_EQ(to_narrow(wide, 5), std::string("ab\0cd", 5));
  EXPECT_EQ(to_narrow(wide, 1), "a");
  const char narrow[] = "ab\0cd";
  EXPECT_EQ(to_wide(narrow, kNulTerminated), u"ab");
  EXPECT_EQ(to_wide(narrow, 5), std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(to_narrow(std::u16string(u"x\0y", 3)), std::string("x\0y", 3));
  EXPECT_EQ(to_wide(std::string("x\0y", 3)), std::u16string(u"x\0y", 3));
}

TEST(TextConversion, WhatCannotBeConvertedAnswersEmpty) {
  // A negative length other than -1 is refused by the system's size query.
  EXPECT_EQ(to_narrow(u"abc", -2), "");
  EXPECT_EQ(to_wide("abc", -7), u"");
}

// A long text is converted a stretch at a time; a pair at any place, and ill-formed units next to
// it, come out as in a short text, wherever a stretch may end.
TEST(TextConversion, LongTextsWithPairsAndLoneSurrogatesAtEveryPlace) {
  const std::u16string pair = u"\U0001F600";
  const std::string pair_utf8 = "\xF0\x9F\x98\x80";
  const std::string replacement = "\xEF\xBF\xBD";
  for (std::size_t size : {std::size_t{5000}, std::size_t{20000}}) {
    for (std::size_t at = 0; at + 2 <= size; at += at < 4200 && at > 1900 ? 1 : 97) {
      std::u16string text(size, u'a');
      text.replace(at, 2, pair);
      EXPECT_EQ(to_narrow(text), std::string(at, 'a') + pair_utf8 + std::string(size - at - 2, 'a'))
          << size << " at " << at;
      text[at + 1] = u'b';  // the high surrogate alone
      EXPECT_EQ(to_narrow(text), std::string(at, 'a') + replacement + "b" + std::string(size - at - 2, 'a'))
          << size << " lone at " << at;
    }
  }
  std::u16string ends_high(7000, u'\x4E2D');
  ends_high.back() = 0xD83D;
  std::string expected;
  for (int i = 0; i < 6999; ++i) expected += "\xE4\xB8\xAD";
  EXPECT_EQ(to_narrow(ends_high), expected + replacement);
}

TEST(TextConversion, IllFormedInputBecomesReplacementCharacters) {
  EXPECT_EQ(to_narrow(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(to_wide("\xFF"), u"\uFFFD");
}

}  // namespace
}  // namespace vtx
