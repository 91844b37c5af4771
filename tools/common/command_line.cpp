#include "command_line.h"

#include <cstdio>

#include "exit_status.h"
#include "quoted_text.h"

namespace vtx::tools {

std::string CommandLine::Value(std::string_view option) const {
  const auto found = values.find(option);
  return found == values.end() ? std::string() : found->second;
}

std::optional<std::string> ParseCommandLine(int argc, char** argv, std::span<const OptionSpec> options,
                                            CommandLine& parsed) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "help") {
      parsed.help = true;
      continue;
    }
    if (argument.size() < 2 || argument[0] != '-') {
      parsed.words.emplace_back(argument);
      continue;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& option : options)
      if (option.name == argument) spec = &option;
    if (spec == nullptr) return "unknown option " + QuotedForMessage(argument);
    // Which of two values was meant, or whether a flag given twice was a slip for another one,
    // only the user knows.
    const auto twice = [&] { return std::string(argument) + " given twice"; };
    if (spec->value == nullptr) {
      if (!parsed.flags.emplace(argument).second) return twice();
      continue;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return std::string(argument) + " needs " + spec->value;
    if (!parsed.values.emplace(std::string(argument), argv[++i]).second) return twice();
  }
  return std::nullopt;
}

int Usage(const char* tool, const std::string& problem, const char* usage) {
  std::fprintf(stderr, "%s: %s\n\n%s", tool, problem.c_str(), usage);
  return kExitUsage;
}

}  // namespace vtx::tools
