// gamification-host: the stand-in for the product's event-manager host. It loads the module as
// the product does and drives it from the command line.

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "info_command.h"
#include "machine_option.h"
#include "frame/text_conversion.h"
#include "module_session.h"
#include "state_command.h"
#include "translate_command.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: gamification-host [--module FILE] [--machine DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "Loads the gamification module (by default gamification.dll, which on Linux is\n"
    "libgamification.so beside this program) and drives it.\n"
    "\n"
    "commands:\n"
    "  info              print what the module object answers: identity, versions, translators\n"
    "  translate [FILE]  translate the events of FILE (JSON Lines; standard input without FILE\n"
    "                    or with -) with the telemetry translator, one JSON line per event\n"
    "  state             print the installation state: folders and where each came from, the\n"
    "                    installer's state file, parts and products, whether the installer ran\n"
    "  help              print this text\n"
    "\n"
    "options:\n"
    "  --module FILE   load FILE instead (a Windows name such as x.dll maps to libx.so on Linux)\n"
    "  --machine DIR   run on the emulated Windows machine in DIR (docs/machine.md)\n"
    "\n"
    "exit status: 0 done, 1 the module could not be loaded or failed (state: the installation\n"
    "state could not be loaded; either: the machine cannot be used), 2 a bad command line,\n"
    "3 translate skipped malformed lines\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "gamification-host: %s\n\n%s", problem, kUsage);
  return kExitUsage;
}

int Translate(const vtx::host::ModuleSession& session, const std::string& events_file) {
#if defined(_WIN32)
  // JSON Lines end their lines with a bare line feed on every system.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (events_file.empty() || events_file == "-") return vtx::host::RunTranslate(session, std::cin, stdout, stderr);
  std::ifstream events(events_file, std::ios::binary);
  if (!events) throw vtx::host::HostError("cannot read " + events_file);
  return vtx::host::RunTranslate(session, events, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string module_name = vtx::host::kDefaultModuleName;
  std::string machine_folder;
  std::vector<std::string> words;  // the command and its arguments
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--module") {
      if (i + 1 >= argc) return Usage("--module needs a file name");
      module_name = vtx::to_wide(argv[++i]);
      if (module_name.empty()) return Usage("--module needs a file name");
    } else if (argument == "--machine") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage("--machine needs a folder");
      machine_folder = argv[++i];
    } else if (argument == "--help" || argument == "-h" || argument == "help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Usage(("unknown option " + argument).c_str());
    } else {
      words.push_back(argument);
    }
  }
  if (words.empty()) return Usage("no command given");
  const std::string& command = words[0];
  const std::size_t most_arguments = command == "translate" ? 1 : 0;
  if (command != "info" && command != "translate" && command != "state") return Usage(("unknown command " + command).c_str());
  if (words.size() > 1 + most_arguments) return Usage(("unexpected argument " + words[1 + most_arguments]).c_str());

  try {
    // Before anything touches the platform layer, which keeps the machine it first finds.
    if (!machine_folder.empty()) vtx::host::UseMachine(machine_folder);
    // The host reads the installation with its own copy of the installation-state code, on the
    // same machine as the module would; the module itself has no entry point for it.
    if (command == "state") return vtx::host::RunState(stdout);
    const vtx::host::ModuleSession session(module_name);
    if (command == "translate") return Translate(session, words.size() > 1 ? words[1] : std::string());
    return vtx::host::RunInfo(session, stdout);
  } catch (const vtx::host::HostError& failure) {
    std::fprintf(stderr, "gamification-host: %s\n", failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gamification-host: the module failed: %s\n", failure.what());
  }
  return kExitFailure;
}
