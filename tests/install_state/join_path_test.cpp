#include "install_state/join_path.h"

#include <gtest/gtest.h>

#include "platform/portable/utf_strings.h"

namespace vtx::provo {
namespace {

TEST(JoinPath, OneSeparatorQuotesKeptAndNothingRemovedFromTheName) {
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    const char16_t* path;
  };
  const Case cases[] = {
      {u"C:\\A", u"b.txt", u"C:\\A\\b.txt"},
      {u"C:\\A\\", u"b.txt", u"C:\\A\\b.txt"},
      {u"C:\\A", u"\\b.txt", u"C:\\A\\b.txt"},
      {u"C:\\A\\", u"\\b.txt", u"C:\\A\\\\b.txt"},  // separators are never removed
      {u"C:/A/", u"b", u"C:/A/b"},
      {u"C:\\A", u"/b", u"C:\\A/b"},
      {u" \t\"C:\\P Q\"\t ", u"x", u"\"C:\\P Q\\x\""},  // blanks go, the quotes come back around the whole
      {u"\"C:\\P\\\"", u"x", u"\"C:\\P\\x\""},
      {u"\"", u"x", u"\"\\x"},  // one quote alone is no pair
      {u"\"\"", u"x", u"\"x\""},
      {u"", u"x", u"x"},
      {u"  ", u"x", u"x"},
      {u"C:\\A", u"", u"C:\\A"},
      {u"C:\\A", u" b ", u"C:\\A\\ b "},  // the name is taken as it is
      {u"", u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JoinPath(c.folder, c.name), c.path)
        << platform::portable::ToUtf8(c.folder) << " + " << platform::portable::ToUtf8(c.name);
}

}  // namespace
}  // namespace vtx::provo
