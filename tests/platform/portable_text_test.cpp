// The portable text routines of the backends: Windows command lines and environment references.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/portable/windows_command_line.h"
#include "platform/portable/environment_expansion.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::portable {
namespace {

TEST(CommandLine, SplitsAsTheMicrosoftRuntimeDoes) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"\"C:\\P Q\\provo.exe\"", {u"C:\\P Q\\provo.exe"}},
      {u"C:\\P\\provo.exe a b", {u"C:\\P\\provo.exe", u"a", u"b"}},
      {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
      {u"prog a\\\\\\b", {u"prog", u"a\\\\\\b"}},    // backslashes without a quote stay
      {u"prog a\\\\\"b c\"", {u"prog", u"a\\b c"}},  // 2n backslashes and a quote: n, and a group
      {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},    // 2n+1: n and a literal quote
      {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},      // two quotes in a group: one literal quote
      {u"\"C:\\a\\\" b", {u"C:\\a\\", u"b"}},        // the program item takes backslashes as they are
      {u"prog \t  ", {u"prog"}},
      {u"", {u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << ToUtf8(c.line);
}

TEST(CommandLine, TheProgramItemIsTheQuotedTextOrTheFirstWord) {
  EXPECT_EQ(SplitProgramItem(u"\"C:\\P Q\\x.exe\" -a").program, u"C:\\P Q\\x.exe");
  EXPECT_EQ(SplitProgramItem(u"\"C:\\P Q\\x.exe\" -a").rest, u" -a");
  EXPECT_EQ(SplitProgramItem(u"C:\\P\\x.exe -a").program, u"C:\\P\\x.exe");
  EXPECT_EQ(SplitProgramItem(u"\"unclosed").program, u"unclosed");
  EXPECT_EQ(QuoteProgramItem(u"C:\\P Q\\x.exe"), u"\"C:\\P Q\\x.exe\"");
}

// An argument quoted for a command line comes back unchanged, whatever backslashes and quotes it
// holds; the quoted form is written out for the cases where the escaping shows.
TEST(CommandLine, AQuotedArgumentSplitsBackToItself) {
  struct Case {
    const char16_t* argument;
    const char16_t* quoted;
  };
  const Case cases[] = {
      {u"/tmp/m/drives/c/setup", u"\"/tmp/m/drives/c/setup\""},
      {u"Z:\\m\\P Q\\setup\\", u"\"Z:\\m\\P Q\\setup\\\\\""},  // a last backslash is doubled
      {u"a\\\\b", u"\"a\\\\b\""},                              // backslashes inside stay
      {u"a\"b", u"\"a\\\"b\""},                                // a quote is escaped
      {u"a\\\"b", u"\"a\\\\\\\"b\""},                          // and the backslashes before it doubled
      {u"", u"\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << ToUtf8(c.argument);
    const std::vector<std::u16string> split = SplitCommandLine(u"prog " + QuoteArgument(c.argument) + u" next");
    EXPECT_EQ(split, (std::vector<std::u16string>{u"prog", c.argument, u"next"})) << ToUtf8(c.argument);
  }
}

// Host names are bytes: a message shows those that belong to no UTF-8 sequence by value.
TEST(Utf8Bytes, StrayBytesAreNamedAndTextStays) {
  struct Case {
    std::string bytes;
    bool text;
    std::string shown;
  };
  const Case cases[] = {
      {"", true, ""},
      {"plain/\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x98\x80", true, "plain/\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x98\x80"},
      {"m\xFF", false, "m<byte 0xFF>"},
      {"\xC3(", false, "<byte 0xC3>("},                                             // a lead before no continuation
      {"\xE2\x82", false, "<byte 0xE2><byte 0x82>"},                                // cut short by the end
      {"\xC0\xAF", false, "<byte 0xC0><byte 0xAF>"},                                // overlong
      {"\xE0\x9F\xBF", false, "<byte 0xE0><byte 0x9F><byte 0xBF>"},                 // overlong of three
      {"\xED\xA0\x80", false, "<byte 0xED><byte 0xA0><byte 0x80>"},                 // a surrogate
      {"\xF4\x90\x80\x80", false, "<byte 0xF4><byte 0x90><byte 0x80><byte 0x80>"},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},                               // U+10FFFF itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8(c.bytes), c.text) << c.shown;
    EXPECT_EQ(Utf8WithStrayBytesNamed(c.bytes), c.shown);
  }
}

TEST(EnvironmentExpansion, ExpandsKnownReferencesAndKeepsTheRest) {
  const std::map<std::u16string, std::u16string> variables = {{u"A", u"alpha"}, {u"PATH", u"/bin"}, {u"E", u""}};
  const EnvironmentLookup lookup = [&](std::u16string_view name) -> std::optional<std::u16string> {
    const auto found = variables.find(std::u16string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  struct Case {
    const char16_t* text;
    const char16_t* expanded;
  };
  const Case cases[] = {
      {u"%A%\\x", u"alpha\\x"},
      {u"%A%%PATH%", u"alpha/bin"},
      {u"%X%%PATH%", u"%X%/bin"},  // an undefined reference stays whole, and scanning goes on after it
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"a%E%b", u"ab"},
      {u"%A", u"%A"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandEnvironmentReferences(c.text, lookup), c.expanded) << ToUtf8(c.text);
}

}  // namespace
}  // namespace vtx::platform::portable
