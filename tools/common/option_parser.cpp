#include "option_parser.h"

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
  bool words_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (words_only) {
      parsed.words.emplace_back(argument);
      continue;
    }
    if (argument == kEndOfOptions) {
      words_only = true;
      continue;
    }
    if (argument == "--help" || argument == "-h" || argument == "help") {
      parsed.help = true;
      continue;
    }
    if (argument.size() < 2 || argument[0] != '-') {
      parsed.words.emplace_back(argument);
      continue;
    }
    // --name=value is --name value; only a long option takes its value so.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& option : options)
      if (option.name == name) spec = &option;
    if (spec == nullptr) return "unknown option " + QuotedForMessage(name);
    // Which of two values was meant, or whether a flag given twice was a slip for another one,
    // only the user knows.
    const auto twice = [&] { return std::string(name) + " given twice"; };
    if (spec->value == nullptr) {
      if (equals != std::string_view::npos) return std::string(name) + " takes no value";
      if (!parsed.flags.emplace(name).second) return twice();
      continue;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    }
    if (value.empty()) return std::string(name) + " needs " + spec->value;
    if (!parsed.values.emplace(std::string(name), std::move(value)).second) return twice();
  }
  return std::nullopt;
}

bool AsksFor(int argc, char** argv, std::string_view option) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == kEndOfOptions) return false;
    if (argument == option) return true;
  }
  return false;
}

std::string UsageLine(const char* tool, const std::string& problem) {
  return std::string(tool) + ": " + problem + "; try '" + tool + " --help'\n";
}

int Usage(const char* tool, const std::string& problem) {
  std::fputs(UsageLine(tool, problem).c_str(), stderr);
  return kExitUsage;
}

}  // namespace vtx::tools
