#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vtx::platform::portable {

// The program item of a command line as CreateProcessW takes it when no application name is
// given: the text between a leading pair of double quotes, or up to the first blank or tab.
// `rest` is everything after that item, unchanged. (Windows also tries longer prefixes of an
// unquoted item that holds blanks; that guess is not made here.)
struct ProgramItem {
  std::u16string program;
  std::u16string_view rest;
};
ProgramItem SplitProgramItem(std::u16string_view command_line);

// The arguments a program built with Microsoft's C runtime sees for `command_line`: the first by
// the program-name rule (quotes group, backslashes are plain), the others by the argument rules
// (2n backslashes and a quote: n backslashes and a quote that opens or closes a group; 2n + 1
// backslashes and a quote: n backslashes and a literal quote; two quotes inside a group: one
// literal quote).
std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line);

// `program` as the program item of a command line: in double quotes. A program that holds a
// double quote cannot be written that way; the caller must refuse it.
std::u16string QuoteProgramItem(std::u16string_view program);

// `argument` as an argument after the program item, in double quotes, so that SplitCommandLine
// (and Microsoft's C runtime) gives it back unchanged: a quote is escaped by a backslash, and the
// backslashes before a quote or before the closing quote are doubled.
std::u16string QuoteArgument(std::u16string_view argument);

}  // namespace vtx::platform::portable
