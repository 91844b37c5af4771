// The portable text routines of the backends: Windows command lines and environment references.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/portable/command_line.h"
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
      {u"prog a\\\\\\b", {u"prog", u"a\\\\\\b"}},           // backslashes without a quote stay
      {u"prog a\\\\\"b c\"", {u"prog", u"a\\b c"}},        // 2n backslashes and a quote: n, and a group
      {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},          // 2n+1: n and a literal quote
      {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},            // two quotes in a group: one literal quote
      {u"\"C:\\a\\\" b", {u"C:\\a\\", u"b"}},              // the program item takes backslashes as they are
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
