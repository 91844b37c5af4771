#include "platform/portable/windows_command_line.h"

namespace vtx::platform::portable {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

ProgramItem SplitProgramItem(std::u16string_view command_line) {
  if (!command_line.empty() && command_line.front() == u'"') {
    const std::size_t close = command_line.find(u'"', 1);
    if (close == std::u16string_view::npos) return {std::u16string(command_line.substr(1)), {}};
    return {std::u16string(command_line.substr(1, close - 1)), command_line.substr(close + 1)};
  }
  std::size_t end = 0;
  while (end < command_line.size() && !IsBlank(command_line[end])) ++end;
  return {std::u16string(command_line.substr(0, end)), command_line.substr(end)};
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line) {
  std::vector<std::u16string> arguments;
  std::size_t p = 0;
  const std::size_t n = command_line.size();

  std::u16string program;
  bool quoted = false;
  while (p < n && (quoted || !IsBlank(command_line[p]))) {
    if (command_line[p] == u'"') {
      quoted = !quoted;
    } else {
      program += command_line[p];
    }
    ++p;
  }
  arguments.push_back(std::move(program));

  for (;;) {
    while (p < n && IsBlank(command_line[p])) ++p;
    if (p >= n) break;
    std::u16string argument;
    quoted = false;
    while (p < n && (quoted || !IsBlank(command_line[p]))) {
      std::size_t backslashes = 0;
      while (p < n && command_line[p] == u'\\') ++backslashes, ++p;
      if (p < n && command_line[p] == u'"') {
        argument.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          argument += u'"';
        } else if (quoted && p + 1 < n && command_line[p + 1] == u'"') {
          argument += u'"';
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        argument.append(backslashes, u'\\');
        if (p < n && (quoted || !IsBlank(command_line[p]))) argument += command_line[p++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::u16string QuoteProgramItem(std::u16string_view program) {
  std::u16string quoted;
  quoted.reserve(program.size() + 2);
  quoted += u'"';
  quoted += program;
  quoted += u'"';
  return quoted;
}

std::u16string QuoteArgument(std::u16string_view argument) {
  std::u16string quoted(1, u'"');
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are plain unless a quote follows them.
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, u'\\');
  quoted += u'"';
  return quoted;
}

}  // namespace vtx::platform::portable
