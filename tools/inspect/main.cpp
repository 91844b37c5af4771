// gamification-inspect: the support engineer's tool. It holds the module's own libraries and
// runs their code in this process, on this system or an emulated machine, to show what the
// module reads there; it loads no module.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "checked_output.h"
#include "command.h"
#include "option_parser.h"
#include "exit_status.h"
#include "frame/text_conversion.h"
#include "lock_probe.h"
#include "program_version.h"
#include "quoted_text.h"
#include "replayed_machine.h"
#include "tool_error.h"

namespace {

constexpr const char* kTool = vtx::inspect::kToolName;
constexpr char kJsonOption[] = "--json";
constexpr char kWaitOption[] = "--wait";
constexpr vtx::tools::OptionSpec kOptions[] = {
    vtx::tools::kMachineOption, {kJsonOption}, {kWaitOption}, vtx::tools::kVersionOption};

// A line per command: its name, flag, option and arguments, then its summary.
std::string CommandsUsage() {
  std::string text;
  for (const vtx::inspect::Command& command : vtx::inspect::Commands()) {
    std::string head = "  " + std::string(command.name);
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in `" " + std::string`.
    if (!command.flag.empty()) head.append(" [").append(command.flag).append("]");
    if (!command.option.empty()) head.append(" [").append(command.option).append(" NAME]");
    if (!command.arguments.empty()) head.append(" ").append(command.arguments);
    // A long head gets the summary on a line of its own, in the same column.
    if (head.size() >= 20)
      head = std::move(head) + "\n" + std::string(20, ' ');
    else
      head.append(20 - head.size(), ' ');
    text += head + std::string(command.summary) + "\n";
  }
  return text;
}

std::string UsageText() {
  std::string text =
      "usage: gamification-inspect [--machine DIR] [--json] [--wait] COMMAND [ARGUMENTS]\n"
      "       gamification-inspect --version\n"
      "\n"
      "Shows what the gamification module reads on this system, or on an emulated machine,\n"
      "by running the module's own code in this program.\n"
      "\n"
      "commands:\n";
  text += CommandsUsage();
  text +=
      "  help              print this text\n"
      "A FILE of - is standard input; any other FILE must be a regular file (a FIFO or a device\n"
      "is refused).\n"
      "\n"
      "options:\n"
      "  --machine DIR   run on the emulated Windows machine in DIR (docs/machine.md)\n"
      "  --json          answer with one JSON document (docs/inspect.md) instead of a table;\n"
      "                  a failure, too, is answered with one (its \"error\" member)\n"
      "  --wait          wait for a file that another process holds locked, as the module does\n"
      "                  (without end); without it the tool names the file and stops\n"
      "  --version       print this program's version and commit, and that of the module's\n"
      "                  libraries it holds (with --json, as one JSON document)\n"
      "  --help, -h      print this text\n"
      "  --              end of the options: every argument after it is a command or a file\n"
      "Each option may be given once, before or after the command; one with a value takes it as\n"
      "the next argument or after \"=\" (--machine=DIR). --version and --help answer whatever\n"
      "else the line holds.\n"
      "\n"
      "environment:\n"
      "  GAMIFICATION_MACHINE  the emulated machine's folder, as --machine DIR sets it\n"
      "\n"
      "errors:\n"
      "  A Windows error is shown with its name and message beside its number\n"
      "  (error 13 ERROR_INVALID_DATA: The data is invalid.), an NTSTATUS in hexadecimal with its\n"
      "  name; the JSON documents keep the numbers.\n"
      "\n"
      "exit status:\n"
      "  0  done\n"
      "  1  what the command shows could not be had (state: the installation state did not\n"
      "     load; setup-info: the collection failed; smbios: FILE cannot be read or is no\n"
      "     firmware table; capture: DIR exists and is not empty, lies inside the machine\n"
      "     captured, or cannot be written), or the machine could not be used, or the output\n"
      "     not written; compare: the hits of A and B differ, as cmp and diff answer\n"
      "  2  a bad command line\n"
      "  3  a file the module reads is locked by another process, where the module would wait\n"
      "     (not with --wait)\n"
      "  4  compare: A or B could not be used as a machine, or the output not written\n"
      "\n"
      "see also:\n"
      "  gamification-host(1)  loads the module and drives it\n";
  return text + vtx::tools::BugReportLine();
}

// Whether the answer is to be JSON: known from the line even when the line is bad.
bool g_json = false;

// A failure: its message on standard error and, with --json, its document on standard output.
int Fail(std::string_view command, int status, std::string_view name, const std::string& message,
         const std::optional<std::string>& file = std::nullopt) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  // Output that could not be written takes no document either.
  if (g_json && name != vtx::tools::FailureKindName(vtx::tools::FailureKind::kOutput)) {
    try {
      vtx::tools::WriteText(stdout, vtx::inspect::FailureJson(command, status, name, message, file));
      vtx::tools::FinishOutput(stdout);
    } catch (const vtx::tools::ToolError& failure) {
      std::fprintf(stderr, "%s: %s\n", kTool, failure.what());
      return vtx::tools::kExitFailure;
    }
  }
  return status;
}

// The command named on the line, for a failure's document; empty before it is known.
std::string g_command;
// The exit status of a failure of the tool, once the command is known (Command::failure_status).
int g_failure_status = vtx::tools::kExitFailure;

int Usage(const std::string& problem) {
  std::fputs(vtx::tools::UsageLine(kTool, problem).c_str(), stderr);
  if (g_json) {
    try {
      vtx::tools::WriteText(
          stdout, vtx::inspect::FailureJson(g_command, vtx::tools::kExitUsage, "usage", problem, std::nullopt));
      vtx::tools::FinishOutput(stdout);
    } catch (const vtx::tools::ToolError& failure) {
      std::fprintf(stderr, "%s: %s\n", kTool, failure.what());
    }
  }
  return vtx::tools::kExitUsage;
}

// The tool's options and every command's own options; whether one fits the command is checked
// once the command is known.
std::vector<vtx::tools::OptionSpec> Options() {
  std::vector<vtx::tools::OptionSpec> options(std::begin(kOptions), std::end(kOptions));
  const auto add = [&](std::string_view name, const char* value) {
    // Several commands may share an option (--run-installer): it is one option.
    if (!name.empty() &&
        std::none_of(options.begin(), options.end(), [&](const auto& known) { return known.name == name; }))
      options.push_back({name, value});
  };
  for (const vtx::inspect::Command& command : vtx::inspect::Commands()) {
    add(command.flag, nullptr);
    add(command.option, command.option_value);
  }
  return options;
}

// --version: this program's version and that of the module's libraries, which are linked into
// it, so that their version is this build's.
void WriteVersion(bool json) {
  if (json)
    vtx::tools::WriteText(stdout, vtx::inspect::VersionJson());
  else
    vtx::tools::WriteText(stdout, vtx::tools::ProgramVersionLine(kTool) +
                                      "module libraries: " + std::string(vtx::tools::BuiltVersion()) + ", linked in\n" +
                                      vtx::tools::ProgramLicenceLines());
  vtx::tools::FinishOutput(stdout);
}

// The command's context from the line; the problem when the line does not fit the command.
std::optional<std::string> ContextOf(const vtx::inspect::Command& command, const vtx::tools::CommandLine& line,
                                     vtx::inspect::CommandContext& context) {
  context.arguments.assign(line.words.begin() + 1, line.words.end());
  context.json = line.Has(kJsonOption);
  for (const std::string& flag : line.flags)
    if (flag != kJsonOption && flag != kWaitOption && flag != command.flag)
      return flag + " is no option of " + std::string(command.name);
  for (const auto& [option, value] : line.values)
    if ((option != vtx::tools::kMachineOption.name || !command.takes_machine_option) && option != command.option)
      return option + " is no option of " + std::string(command.name);
  context.flag = !command.flag.empty() && line.Has(command.flag);
  if (!command.option.empty()) context.value = line.Value(command.option);
  if (context.arguments.size() > command.most_arguments)
    return "unexpected argument " + vtx::tools::QuotedForMessage(context.arguments[command.most_arguments]);
  if (context.arguments.size() < command.least_arguments)
    return std::string(command.name) + " needs " + std::string(command.arguments);
  if (command.check) return command.check(context);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  vtx::tools::FailWritesToClosedPipes();
  g_json = vtx::tools::AsksFor(argc, argv, kJsonOption);
  vtx::tools::CommandLine line;
  const auto problem = vtx::tools::ParseCommandLine(argc, argv, Options(), line);
  if (!line.words.empty() && vtx::inspect::FindCommand(line.words[0]) != nullptr) g_command = line.words[0];
  if (problem) return Usage(*problem);
  try {
    if (line.help) {
      vtx::tools::WriteText(stdout, UsageText());
      vtx::tools::FinishOutput(stdout);
      return vtx::tools::kExitOk;
    }
    if (line.Has(vtx::tools::kVersionOption.name)) {
      // As GNU programs do, --version answers whatever else the line holds.
      WriteVersion(line.Has(kJsonOption));
      return vtx::tools::kExitOk;
    }
    if (line.words.empty()) return Usage("no command given");
    const vtx::inspect::Command* command = vtx::inspect::FindCommand(line.words[0]);
    if (command == nullptr) return Usage("unknown command " + vtx::tools::QuotedForMessage(line.words[0]));
    g_failure_status = command->failure_status;
    vtx::inspect::CommandContext context;
    if (const auto wrong = ContextOf(*command, line, context)) return Usage(*wrong);

    // Before anything touches the platform layer, which keeps the machine it first finds.
    const std::string machine = line.Value(vtx::tools::kMachineOption.name);
    if (!machine.empty()) vtx::inspect::ReplayMachine(machine);
    const vtx::inspect::LockProbe lock_probe(line.Has(kWaitOption));
    const int status = command->run(context);
    vtx::tools::FinishOutput(stdout);
    return status;
  } catch (const vtx::inspect::HeldLock& held) {
    return Fail(g_command, vtx::inspect::kExitLockHeld, "locked", vtx::inspect::HeldLockMessage(held),
                vtx::to_narrow(held.path));
  } catch (const vtx::tools::ToolError& failure) {
    return Fail(g_command, g_failure_status, vtx::tools::FailureKindName(failure.kind()), failure.what(),
                failure.file());
  } catch (const std::exception& failure) {
    return Fail(g_command, g_failure_status, "failed",
                "failed: " + vtx::tools::EscapedForMessage(failure.what(), 1000));
  }
}
