// gamification-host: the stand-in for the product's event-manager host. It loads the module as
// the product does and drives it from the command line, through the module's two exports only.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "checked_output.h"
#include "option_parser.h"
#include "exit_status.h"
#include "frame/text_conversion.h"
#include "info_command.h"
#include "input_file.h"
#include "machine_option.h"
#include "module_session.h"
#include "program_version.h"
#include "quoted_text.h"
#include "translate_command.h"
#include "version_command.h"

namespace {

constexpr char kTool[] = "gamification-host";
constexpr char kModuleOption[] = "--module";
constexpr char kTrackingIdOption[] = "--tracking-id";
constexpr char kHitsOnlyOption[] = "--hits-only";
constexpr vtx::tools::OptionSpec kOptions[] = {{kModuleOption, "a file name"},
                                               vtx::tools::kMachineOption,
                                               {kTrackingIdOption, "an id"},
                                               {kHitsOnlyOption},
                                               vtx::tools::kVersionOption};

constexpr char kUsage[] =
    "usage: gamification-host [--module FILE] [--machine DIR] COMMAND [ARGUMENTS]\n"
    "       gamification-host [...] translate [--tracking-id ID] [--hits-only] [FILE]\n"
    "       gamification-host [--module FILE] --version\n"
    "\n"
    "Loads the gamification module (by default gamification.dll, which on Linux is\n"
    "libgamification.so, found by this program's run path: beside it in a build, in the\n"
    "packages' own library folder once installed) and drives it through its two exports.\n"
    "\n"
    "commands:\n"
    "  info              print what the module object answers: identity, versions, translators\n"
    "  translate [FILE]  translate the events of FILE (JSON Lines; standard input without FILE\n"
    "                    or with -) with the analytics and the telemetry translator, one JSON\n"
    "                    line per event; what breaks a limit of the Measurement Protocol in a hit\n"
    "                    is reported on standard error, a malformed line as FILE:LINE: (-:LINE:\n"
    "                    for standard input); FILE must be a regular file (a FIFO or a device\n"
    "                    is refused, a pipe goes to standard input)\n"
    "  help              print this text\n"
    "\n"
    "options:\n"
    "  --module FILE   load FILE instead (a Windows name such as x.dll maps to libx.so on Linux)\n"
    "  --machine DIR   run on the emulated Windows machine in DIR (docs/machine.md)\n"
    "  --tracking-id ID  translate: the analytics property the hits go to (default UA-12345678-1)\n"
    "  --hits-only     translate: print only the hits, one per line, as a sender sends them\n"
    "  --version       print this program's version and commit, the module file it would load\n"
    "                  and the version that file carries\n"
    "  --help, -h      print this text\n"
    "  --              end of the options: every argument after it is a command or a file\n"
    "Each option may be given once, before or after the command; one with a value takes it as\n"
    "the next argument or after \"=\" (--machine=DIR). --version and --help answer whatever\n"
    "else the line holds.\n"
    "\n"
    "environment:\n"
    "  GAMIFICATION_MACHINE  the emulated machine's folder, as --machine DIR sets it; the\n"
    "                  module itself reads it, so it holds for any host\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  the module could not be loaded or failed; info: a translator could not be made;\n"
    "     translate: no analytics translator could be made or a translator threw; the input\n"
    "     could not be read, the output not written or the machine not used\n"
    "  2  a bad command line\n"
    "  3  translate skipped malformed lines (and nothing else failed)\n"
    "\n"
    "see also:\n"
    "  gamification-inspect(1)  what the module reads on a machine\n";

int Usage(const std::string& problem) { return vtx::tools::Usage(kTool, problem); }

// `module_loaded` is set once the module is loaded, so that what fails before is not blamed on it.
int Run(const vtx::tools::CommandLine& line, bool& module_loaded) {
  const std::string& command = line.words[0];
  std::optional<vtx::tools::InputFile> events;
  // Opened before anything else opens a file, so that a closed standard input is seen as closed.
  if (command == "translate") events.emplace(line.words.size() > 1 ? line.words[1] : std::string());
  // Before anything touches the platform layer, which keeps the machine it first finds.
  const std::string machine = line.Value(vtx::tools::kMachineOption.name);
  if (!machine.empty()) vtx::tools::UseMachine(machine, kTool, vtx::to_narrow(vtx::host::kDefaultModuleName));
  const std::string module = line.Value(kModuleOption);
  const vtx::host::ModuleSession session(module.empty() ? std::u16string(vtx::host::kDefaultModuleName)
                                                        : vtx::to_wide(module));
  module_loaded = true;
  int status = vtx::tools::kExitOk;
  if (events) {
#if defined(_WIN32)
    // JSON Lines end their lines with a bare line feed on every system.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    vtx::tools::BufferStandardOutputLargely();
    vtx::host::TranslateOptions options;
    if (const std::string tracking_id = line.Value(kTrackingIdOption); !tracking_id.empty())
      options.tracking_id = tracking_id;
    options.hits_only = line.Has(kHitsOnlyOption);
    status = vtx::host::RunTranslate(session, *events,
                                     vtx::host::EventSourceName(line.words.size() > 1 ? line.words[1] : std::string()),
                                     options, stdout, stderr);
  } else {
    status = vtx::host::RunInfo(session, stdout, stderr);
  }
  vtx::tools::FinishOutput(stdout);
  return status;
}

// The help text on standard output; a failed write is reported as any other.
int Help() {
  vtx::tools::WriteText(stdout, kUsage + vtx::tools::BugReportLine());
  vtx::tools::FinishOutput(stdout);
  return vtx::tools::kExitOk;
}

// The command line checked and its command run; `module_loaded` as for Run.
int Main(int argc, char** argv, bool& module_loaded) {
  vtx::tools::CommandLine line;
  if (const auto problem = vtx::tools::ParseCommandLine(argc, argv, kOptions, line)) return Usage(*problem);
  if (line.help) return Help();
  if (line.Has(vtx::tools::kVersionOption.name)) {
    // As GNU programs do, --version answers whatever else the line holds.
    try {
      const std::string module = line.Value(kModuleOption);
      const int status = vtx::host::RunVersion(
          module.empty() ? std::u16string(vtx::host::kDefaultModuleName) : vtx::to_wide(module), stdout);
      vtx::tools::FinishOutput(stdout);
      return status;
    } catch (const vtx::tools::ToolError& failure) {
      std::fprintf(stderr, "%s: %s\n", kTool, failure.what());
      return vtx::tools::kExitFailure;
    }
  }
  if (line.words.empty()) return Usage("no command given");
  const std::string& command = line.words[0];
  if (command != "info" && command != "translate") {
    std::string problem = "unknown command " + vtx::tools::QuotedForMessage(command);
    if (command == "state") problem += " (the installation state is shown by gamification-inspect)";
    return Usage(problem);
  }
  if (command != "translate") {
    for (const char* option : {kTrackingIdOption, kHitsOnlyOption})
      if (line.Has(option) || !line.Value(option).empty())
        return Usage(std::string(option) + " is an option of translate");
  }
  const std::size_t most_arguments = command == "translate" ? 1 : 0;
  if (line.words.size() > 1 + most_arguments)
    return Usage("unexpected argument " + vtx::tools::QuotedForMessage(line.words[1 + most_arguments]));
  return Run(line, module_loaded);
}

}  // namespace

int main(int argc, char** argv) {
  vtx::tools::FailWritesToClosedPipes();
  bool module_loaded = false;
  try {
    return Main(argc, argv, module_loaded);
  } catch (const vtx::tools::ToolError& failure) {
    std::fprintf(stderr, "%s: %s\n", kTool, failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s%s\n", kTool, module_loaded ? "the module failed: " : "",
                 vtx::tools::EscapedForMessage(failure.what(), 1000).c_str());
  }
  return vtx::tools::kExitFailure;
}
