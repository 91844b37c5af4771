/*
 * Pins down the case-blind comparison of UTF-16 texts and the map order built on it. One table
 * goes through compare twice, with lengths of -1 and with counted lengths, and both must give the
 * same answer. The other tests cover counts that cut a text, a locale with a folding of its own,
 * and the errors for null texts and bad lengths.
 */
#include "config_text/nocase.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <string>

#include <gamification/exceptions.h>

namespace vtx::nocase {
namespace {

// The expected value is matched exactly, so compare must return -1, 0 or 1, not just a number of
// the right sign.
struct CompareCase {
  std::u16string left;
  std::u16string right;
  int expected;
  const char* comment;
};

TEST(NocaseCompare, ClassicLocaleFoldsOnlyAsciiCapitals) {
  const CompareCase cases[] = {
      {u"abc", u"ABD", -1, "the first differing letter decides"},
      {u"abc", u"ABC", 0, "equal but for case"},
      {u"Common", u"COMMON", 0, "a section name in capitals"},
      {u"ab", u"ABC", -1, "a prefix sorts first"},
      {u"ABC", u"ab", 1, "the longer text sorts last"},
      {u"_", u"A", -1, "A folds to a, above the underscore (unfolded it would be above)"},
      {u"Z", u"z", 0, "Z, the last capital, folds too"},
      {u"zeta", u"ZETA", 0, "a name in capitals ending the alphabet"},
      {u"Z", u"[", 1, "Z folds to z, above [ (unfolded it would be below)"},
      {u"[", u"a", -1, "0x5B is not a capital: it stays below a"},
      {u"@", u"`", -1, "the neighbours of A-Z and a-z stay as they are"},
      {u"\u00C9", u"\u00E9", -1, "non-ASCII capitals are not folded"},
      {u"\uE000", u"a", 1, "units compare as unsigned 16-bit values"},
      {u"", u"", 0, "two empty texts"},
      {u"", u"a", -1, "empty before anything"},
  };
  // No text in the table holds a NUL, so length -1 and the real size end at the same place. A row
  // with an inner NUL could answer differently in the two calls.
  for (const CompareCase& c : cases) {
    EXPECT_EQ(compare(c.left.c_str(), -1, c.right.c_str(), -1, std::locale::classic()), c.expected) << c.comment;
    EXPECT_EQ(compare(c.left.data(), static_cast<int>(c.left.size()), c.right.data(), static_cast<int>(c.right.size()),
                      std::locale::classic()),
              c.expected)
        << c.comment << " (counted)";
  }
}

TEST(NocaseCompare, CountedLengthsCutTheTexts) {
  const std::locale& classic = std::locale::classic();
  // Only abc and ABC are compared; d against x lies beyond the count.
  EXPECT_EQ(compare(u"abcdef", 3, u"ABCxyz", 3, classic), 0);
  EXPECT_EQ(compare(u"abc", 0, u"xyz", 0, classic), 0);
  // A NUL inside a counted text is an ordinary unit.
  EXPECT_EQ(compare(u"a\0b", 3, u"A\0c", 3, classic), -1);
  // With -1 each text ends at its NUL, so b and c are never reached, unlike in the counted call
  // above.
  EXPECT_EQ(compare(u"a\0b", -1, u"A\0c", -1, classic), 0);
}

// A locale whose wide lower-case mapping also folds É (U+00C9) to é.
class AccentFoldingCtype : public std::ctype<wchar_t> {
 protected:
  wchar_t do_tolower(wchar_t c) const override {
    if (c == L'\u00C9') return L'\u00E9';
    return std::ctype<wchar_t>::do_tolower(c);
  }
  // The range form goes through the single-character override, so both fold alike whichever one a
  // caller uses.
  const wchar_t* do_tolower(wchar_t* low, const wchar_t* high) const override {
    for (; low < high; ++low) *low = do_tolower(*low);
    return high;
  }
};

TEST(NocaseCompare, OtherLocalesFoldWithTheirOwnMapping) {
  // The locale owns the facet and deletes it with the last locale that holds it, so nothing is
  // deleted here.
  const std::locale folding(std::locale::classic(), new AccentFoldingCtype);
  EXPECT_EQ(compare(u"\u00C9t\u00E9", -1, u"\u00E9T\u00C9", -1, folding), 0);
  EXPECT_EQ(compare(u"\u00C9", -1, u"\u00E9", -1, std::locale::classic()), -1);
  EXPECT_EQ(compare(u"abc", -1, u"ABD", -1, folding), -1);
}

TEST(NocaseCompare, NullTextsAndBadLengthsAreFatal87) {
  // A call that returns gives code 0, which no expectation below accepts; an exception of another
  // type escapes and fails the test.
  const auto fatal_of = [](auto call) -> std::pair<std::int32_t, std::string> {
    try {
      call();
    } catch (const exceptions::fatal& e) {
      return {e.code(), e.what()};
    }
    return {0, "nothing thrown"};
  };
  const std::locale& classic = std::locale::classic();
  // A count of 0 does not excuse a null pointer.
  EXPECT_EQ(fatal_of([&] { compare(nullptr, 0, u"a", 1, classic); }),
            std::make_pair(87, std::string("nocase::compare left nullparam")));
  EXPECT_EQ(fatal_of([&] { compare(u"a", 1, nullptr, -1, classic); }),
            std::make_pair(87, std::string("nocase::compare right nullparam")));
  // With both texts null, the left one is reported.
  EXPECT_EQ(fatal_of([&] { compare(nullptr, 0, nullptr, 0, classic); }).second, "nocase::compare left nullparam");
  EXPECT_EQ(fatal_of([&] { compare(u"a", -2, u"a", 1, classic); }).first, 87);
}

TEST(NocaseLess, NamesEqualButForCaseAreOneKeyKeepingTheFirstSpelling) {
  std::map<std::u16string, int, less> names;
  names.emplace(u"Common", 1);
  EXPECT_FALSE(names.emplace(u"COMMON", 2).second);
  // "_" is 0x5F, between C (0x43) and c (0x63), so its place in the map shows that keys are folded
  // to lower case.
  names.emplace(u"_x", 3);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names.begin()->first, u"_x");  // "_" sorts before the folded "c"
  // Looking up a view without building a string compiles only while less is a transparent
  // comparator.
  EXPECT_EQ(names.find(std::u16string_view(u"common"))->first, u"Common");
}

}  // namespace
}  // namespace vtx::nocase
