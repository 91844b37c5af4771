/*
 * Checks that split cuts a text at each delimiter character and keeps the items as they are, in
 * order, with the empty ones.
 */
#include "config_text/split.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

struct SplitCase {
  std::u16string text;
  std::u16string delimiters;
  std::vector<std::u16string> expected;
  const char* comment;
};

TEST(Split, KeepsEveryItemInOrderEmptyOnesIncluded) {
  // A text with n delimiters gives n + 1 items: ",a," has two, hence three items. The second
  // argument is a set of characters, not one separator string, so ",;" cuts "a;b,c" twice.
  const SplitCase cases[] = {
      {u"program", u",", {u"program"}, "no delimiter: the text itself"},
      {u"", u",", {u""}, "an empty text is one empty item"},
      {u",", u",", {u"", u""}, "a lone delimiter gives two empty items"},
      {u"a,,b", u",", {u"a", u"", u"b"}, "the middle item is empty"},
      {u",a,", u",", {u"", u"a", u""}, "delimiters at both ends"},
      {u"12.0.1.123,1699999999", u",", {u"12.0.1.123", u"1699999999"}, "a part entry"},
      {u"a;b,c", u",;", {u"a", u"b", u"c"}, "any of several delimiters"},
      {u" a , a ", u",", {u" a ", u" a "}, "items are not trimmed and repeats stay"},
      {u"a,b", u"", {u"a,b"}, "no delimiters at all"},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split(c.text, c.delimiters), c.expected) << c.comment;
}

}  // namespace
}  // namespace vtx
