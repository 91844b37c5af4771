/*
 * Checks how one line of text is read as a name and value, a comment or text without an equals
 * sign, and how two names are compared, in both char and char16_t text.
 */
#include "platform/portable/key_value_line.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vtx::platform::portable {
namespace {

TEST(KeyValueLine, OneRuleForNamesValuesAndComments) {
  struct Case {
    std::string_view line;
    KeyValueLineKind kind;
    std::string_view name;
    std::string_view value;
  };
  // The first equals sign splits the line, so "a=b=c" gives "a" and "b=c". A semicolon or hash
  // makes a comment only as the first character after blanks; later ones stay in the value.
  const Case cases[] = {
      {"Name=value", KeyValueLineKind::kPair, "Name", "value"},
      {" \tName \t= \tvalue \t", KeyValueLineKind::kPair, "Name", "value"},
      {"a=b=c", KeyValueLineKind::kPair, "a", "b=c"},
      {"Variant=write ; note", KeyValueLineKind::kPair, "Variant", "write ; note"},
      {"url=x#y", KeyValueLineKind::kPair, "url", "x#y"},
      {"=value", KeyValueLineKind::kPair, "", "value"},
      {"Name=", KeyValueLineKind::kPair, "Name", ""},
      {"", KeyValueLineKind::kComment, "", ""},
      {" \t ", KeyValueLineKind::kComment, "", ""},
      {"; a=b", KeyValueLineKind::kComment, "", ""},
      {"  # a=b", KeyValueLineKind::kComment, "", ""},
      {"just text", KeyValueLineKind::kNoEquals, "just text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const KeyValueLine<char> line = ReadKeyValueLine(c.line);
    EXPECT_EQ(line.kind, c.kind);
    // The empty name and value in the comment rows are placeholders that go unchecked; a kNoEquals
    // row still has its whole text compared as the name.
    if (c.kind == KeyValueLineKind::kComment) continue;
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.value, c.value);
  }
  const KeyValueLine<char16_t> wide = ReadKeyValueLine(std::u16string_view(u"  SystemRoot = C:\\Windows "));
  EXPECT_EQ(wide.kind, KeyValueLineKind::kPair);
  EXPECT_EQ(wide.name, u"SystemRoot");
  EXPECT_EQ(wide.value, u"C:\\Windows");
}

TEST(KeyValueLine, NamesCompareWithoutAsciiCaseOnly) {
  EXPECT_TRUE(SameKeyName(std::string_view("WindowsVersion"), std::string_view("windowsVERSION")));
  // A name that is merely a prefix of the other must not match.
  EXPECT_FALSE(SameKeyName(std::string_view("Version"), std::string_view("Versio")));
  EXPECT_FALSE(SameKeyName(std::string_view("a_b"), std::string_view("a-b")));
  // Letters beyond ASCII keep their case, as in every name of the machine.
  EXPECT_FALSE(SameKeyName(std::u16string_view(u"\u00C9t\u00E9"), std::u16string_view(u"\u00E9t\u00E9")));
  EXPECT_TRUE(SameKeyName(std::string_view("\xC3\xA9"), std::string_view("\xC3\xA9")));
  // The second bytes, 0x89 and 0xA9, differ only by 0x20, the ASCII case bit, so folding without a
  // letter range check would wrongly match them.
  EXPECT_FALSE(SameKeyName(std::string_view("\xC3\x89"), std::string_view("\xC3\xA9")));
}

}  // namespace
}  // namespace vtx::platform::portable
