#include <gamification/exceptions.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vtx::exceptions {
namespace {

TEST(Exceptions, CodesAndMessagesOfEveryConstructor) {
  EXPECT_EQ(fatal("to_narrow<wchar_t> invalid arguments").code(), kNoCode);
  EXPECT_STREQ(fatal("to_narrow<wchar_t> invalid arguments").what(), "to_narrow<wchar_t> invalid arguments");
  EXPECT_EQ(fatal(87, "nocase::compare left nullparam").code(), 87);
  EXPECT_EQ(error(126, u"Module load failed.").code(), 126);
  EXPECT_STREQ(error(126, u"Module load failed.").what(), "Module load failed.");
  EXPECT_EQ(error(u"Getting of Setup Info failed.").code(), kNoCode);
  const error narrow(5, "Unable to retrieve a path of the known folder (%d)!", 35);
  EXPECT_STREQ(narrow.what(), "Unable to retrieve a path of the known folder (35)!");
  EXPECT_EQ(narrow.code(), 5);
  const error wide(5, u"Unable to retrieve a path of the known folder (%d)!", 35);
  EXPECT_STREQ(wide.what(), "Unable to retrieve a path of the known folder (35)!");
}

TEST(Exceptions, MessagesTakenAsTheyAreKeepTheirPercentSigns) {
  struct Case {
    detail::base thrown;
    const char* what;
    std::int32_t code;
  };
  const Case cases[] = {
      {error(28, as_is, u"Disk is 100%"), "Disk is 100%", 28},
      {error(kNoCode, as_is, u"%s %d %n %"), "%s %d %n %", kNoCode},
      {error(5, as_is, u"Caf\u00E9 50% \U0001F600"), "Caf\xC3\xA9 50% \xF0\x9F\x98\x80", 5},
      {error(6, as_is, "%hs 100%% narrow"), "%hs 100%% narrow", 6},
      {error(7, as_is, u""), "", 7},
      {fatal(as_is, "to 100%"), "to 100%", kNoCode},
      {fatal(87, as_is, "%p%"), "%p%", 87},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.thrown.what(), c.what);
    EXPECT_EQ(c.thrown.code(), c.code) << c.what;
  }
  // A format constructor still formats: the same text is no valid format.
  EXPECT_STREQ(error(28, u"Disk is 100%").what(), "");
  try {
    throw error(126, as_is, u"Module load failed.");
  } catch (const error& caught) {
    EXPECT_STREQ(caught.what(), "Module load failed.");
  }
}

TEST(Exceptions, WideMessagesAnswerUtf8) {
  const error e(u"Caf\u00E9 %s \U0001F600 %hs", u"\u20AC", "plain");
  EXPECT_STREQ(e.what(), "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 plain");
}

TEST(Exceptions, CopiesShareTheMessageAndCatchAsTheirBase) {
  try {
    throw error(7, "code %d", 7);
  } catch (const detail::base& caught) {
    const detail::base copy = caught;
    EXPECT_STREQ(copy.what(), "code 7");
    EXPECT_EQ(copy.code(), 7);
  }
}

// The wide formatter must agree with the C library's narrow one for everything but texts.
TEST(WideFormat, NumbersFollowTheCLibrary) {
  struct Case {
    const char16_t* wide;
    const char* narrow;
  };
  const Case cases[] = {
      {u"%d|%5d|%-5d|%05d|%+d", "%d|%5d|%-5d|%05d|%+d"},
      {u"%u %x %X %#x %o", "%u %x %X %#x %o"},
  };
  for (const Case& c : cases) {
    char expected[128];
    std::snprintf(expected, sizeof expected, c.narrow, -42, 42, 42, 42, 42);
    EXPECT_STREQ(error(c.wide, -42, 42, 42, 42, 42).what(), expected) << c.narrow;
  }
  EXPECT_STREQ(error(u"%lld %I64d %I32d %zu", -5000000000LL, 6000000000LL, -7, std::size_t{9}).what(),
               "-5000000000 6000000000 -7 9");
  EXPECT_STREQ(error(u"%.2f %*d %.*s", 2.5, 4, 3, 2, u"abc").what(), "2.50    3 ab");
  EXPECT_STREQ(error(u"100%% %c%hc%C", u'\u00E9', 'x', 'y').what(), "100% \xC3\xA9xy");
  EXPECT_STREQ(error(u"[%6s|%-4s]", u"ab", u"cd").what(), "[    ab|cd  ]");
  EXPECT_STREQ(error(u"%s %hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)).what(),
               "(null) (null)");
}

TEST(WideFormat, FormatsThatCannotBeAppliedGiveAnEmptyMessage) {
  EXPECT_STREQ(error(u"bad %q here").what(), "");
  EXPECT_STREQ(error(u"cut short %").what(), "");
  EXPECT_STREQ(error(3, u"%n", nullptr).what(), "");
  EXPECT_EQ(error(3, u"%n", nullptr).code(), 3);
  EXPECT_STREQ(error(u"").what(), "");
  EXPECT_STREQ(fatal("%s", "").what(), "");
}

}  // namespace
}  // namespace vtx::exceptions
