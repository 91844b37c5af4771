// gamification-inspect: the support engineer's tool. It holds the module's own libraries and
// runs their code in this process, on this system or an emulated machine, to show what the
// module reads there; it loads no module.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "checked_output.h"
#include "command.h"
#include "command_line.h"
#include "exit_status.h"
#include "lock_probe.h"
#include "machine_option.h"
#include "program_version.h"
#include "quoted_text.h"
#include "tool_error.h"

namespace {

constexpr char kTool[] = "gamification-inspect";
constexpr char kJsonOption[] = "--json";
constexpr char kWaitOption[] = "--wait";
constexpr vtx::tools::OptionSpec kOptions[] = {vtx::tools::kMachineOption, {kJsonOption}, {kWaitOption},
                                                vtx::tools::kVersionOption};

std::string UsageText() {
  std::string text =
      "usage: gamification-inspect [--machine DIR] [--json] [--wait] COMMAND [ARGUMENTS]\n"
      "       gamification-inspect --version\n"
      "\n"
      "Shows what the gamification module reads on this system, or on an emulated machine,\n"
      "by running the module's own code in this program.\n"
      "\n"
      "commands:\n";
  for (const vtx::inspect::Command& command : vtx::inspect::Commands()) {
    std::string head = "  " + std::string(command.name);
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in `" " + std::string`.
    if (!command.flag.empty()) head.append(" [").append(command.flag).append("]");
    if (!command.arguments.empty()) head.append(" ").append(command.arguments);
    // A long head gets the summary on a line of its own, in the same column.
    if (head.size() >= 20) head = std::move(head) + "\n" + std::string(20, ' ');
    else head.append(20 - head.size(), ' ');
    text += head + std::string(command.summary) + "\n";
  }
  text +=
      "  help              print this text\n"
      "\n"
      "options:\n"
      "  --machine DIR   run on the emulated Windows machine in DIR (docs/machine.md)\n"
      "  --json          answer with one JSON document (docs/inspect.md) instead of a table\n"
      "  --wait          wait for a file that another process holds locked, as the module does\n"
      "                  (without end); without it the tool names the file and stops\n"
      "  --version       print this program's version and commit, and that of the module's\n"
      "                  libraries it holds\n"
      "Each option may be given once.\n"
      "\n"
      "exit status: 0 done, 1 what the command shows could not be had (state: the installation\n"
      "state did not load; capture: DIR is not new or empty, or cannot be written), or the\n"
      "machine could not be used, or the output not written,\n"
      "2 a bad command line, 3 a file the module reads is locked by another process, where the\n"
      "module would wait (not with --wait)\n";
  return text;
}

int Usage(const std::string& problem) { return vtx::tools::Usage(kTool, problem, UsageText().c_str()); }

// The tool's options and every command's own flag; whether a flag fits the command is checked
// once the command is known.
std::vector<vtx::tools::OptionSpec> Options() {
  std::vector<vtx::tools::OptionSpec> options(std::begin(kOptions), std::end(kOptions));
  for (const vtx::inspect::Command& command : vtx::inspect::Commands())
    // Several commands may share a flag (--run-installer): it is one option.
    if (!command.flag.empty() &&
        std::none_of(options.begin(), options.end(), [&](const auto& known) { return known.name == command.flag; }))
      options.push_back({command.flag});
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  vtx::tools::FailWritesToClosedPipes();
  vtx::tools::CommandLine line;
  if (const auto problem = vtx::tools::ParseCommandLine(argc, argv, Options(), line)) return Usage(*problem);
  try {
    if (line.help) {
      vtx::tools::WriteText(stdout, UsageText());
      vtx::tools::FinishOutput(stdout);
      return vtx::tools::kExitOk;
    }
    if (line.Has(vtx::tools::kVersionOption.name)) {
      if (!line.words.empty()) return Usage("--version takes no command");
      // The module's libraries are linked into this program: their version is this build's.
      vtx::tools::WriteText(stdout, vtx::tools::ProgramVersionLine(kTool) + "module libraries: " +
                                        std::string(vtx::tools::BuiltVersion()) + ", linked in\n");
      vtx::tools::FinishOutput(stdout);
      return vtx::tools::kExitOk;
    }
    if (line.words.empty()) return Usage("no command given");
    const vtx::inspect::Command* command = vtx::inspect::FindCommand(line.words[0]);
    if (command == nullptr) return Usage("unknown command " + vtx::tools::QuotedForMessage(line.words[0]));
    vtx::inspect::CommandContext context;
    context.arguments.assign(line.words.begin() + 1, line.words.end());
    context.json = line.Has(kJsonOption);
    for (const std::string& flag : line.flags)
      if (flag != kJsonOption && flag != kWaitOption && flag != command->flag)
        return Usage(flag + " is no option of " + std::string(command->name));
    context.flag = !command->flag.empty() && line.Has(command->flag);
    if (context.arguments.size() > command->most_arguments)
      return Usage("unexpected argument " + vtx::tools::QuotedForMessage(context.arguments[command->most_arguments]));
    if (context.arguments.size() < command->least_arguments)
      return Usage(std::string(command->name) + " needs " + std::string(command->arguments));

    // Before anything touches the platform layer, which keeps the machine it first finds.
    const std::string machine = line.Value(vtx::tools::kMachineOption.name);
    if (!machine.empty()) vtx::tools::UseMachine(machine);
    const vtx::inspect::LockProbe lock_probe(line.Has(kWaitOption));
    const int status = command->run(context);
    vtx::tools::FinishOutput(stdout);
    return status;
  } catch (const vtx::inspect::HeldLock& held) {
    std::fprintf(stderr, "%s: %s\n", kTool, vtx::inspect::HeldLockMessage(held).c_str());
    return vtx::inspect::kExitLockHeld;
  } catch (const vtx::tools::ToolError& failure) {
    std::fprintf(stderr, "%s: %s\n", kTool, failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: failed: %s\n", kTool, vtx::tools::EscapedForMessage(failure.what(), 1000).c_str());
  }
  return vtx::tools::kExitFailure;
}
