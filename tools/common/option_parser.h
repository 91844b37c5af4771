#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::tools {

// An option a tool accepts. One with a `value` takes the next word, or what follows "=" in
// "--name=value", which must not be empty; `value` names it for the problem ("--machine needs a
// folder").
struct OptionSpec {
  std::string_view name;
  const char* value = nullptr;
};

// The option every tool that reads a machine takes (machine_option.h).
inline constexpr OptionSpec kMachineOption{"--machine", "a folder"};
// The option every tool takes to say which version it is (program_version.h).
inline constexpr OptionSpec kVersionOption{"--version"};

struct CommandLine {
  std::map<std::string, std::string, std::less<>> values;  // options with a value
  std::set<std::string, std::less<>> flags;                // options without one
  std::vector<std::string> words;                          // the command and its arguments
  bool help = false;                                       // --help, -h or the word help

  [[nodiscard]] std::string Value(std::string_view option) const;
  [[nodiscard]] bool Has(std::string_view option) const { return flags.find(option) != flags.end(); }
};

// After it every argument is a word, also one that begins with "-".
inline constexpr std::string_view kEndOfOptions = "--";

// Splits the command line into options and words; options may stand anywhere before "--", and a
// lone "-" is a word (standard input). Answers the problem when the line is bad, among them an
// option given twice.
std::optional<std::string> ParseCommandLine(int argc, char** argv, std::span<const OptionSpec> options,
                                            CommandLine& parsed);

// Whether `option` (a flag) stands among the options of the line, also when the line is bad
// otherwise: a tool that answers in JSON says even a usage error so.
bool AsksFor(int argc, char** argv, std::string_view option);

// "TOOL: problem; try 'TOOL --help'" and a line feed.
std::string UsageLine(const char* tool, const std::string& problem);

// Prints UsageLine to standard error; answers kExitUsage.
int Usage(const char* tool, const std::string& problem);

}  // namespace vtx::tools
