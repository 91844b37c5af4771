// gamification-host: the stand-in for the product's event-manager host. It loads the module as
// the product does and drives it from the command line.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "info_command.h"
#include "module/text_conversion.h"
#include "module_session.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: gamification-host [--module FILE] COMMAND\n"
    "\n"
    "Loads the gamification module (by default gamification.dll, which on Linux is\n"
    "libgamification.so beside this program) and drives it.\n"
    "\n"
    "commands:\n"
    "  info    print what the module object answers: identity, versions, translators\n"
    "  help    print this text\n"
    "\n"
    "options:\n"
    "  --module FILE   load FILE instead (a Windows name such as x.dll maps to libx.so on Linux)\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "gamification-host: %s\n\n%s", problem, kUsage);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string module_name = vtx::host::kDefaultModuleName;
  std::string command;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--module") {
      if (i + 1 >= argc) return Usage("--module needs a file name");
      module_name = vtx::to_wide(argv[++i]);
      if (module_name.empty()) return Usage("--module needs a file name");
    } else if (argument == "--help" || argument == "-h" || argument == "help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (!argument.empty() && argument[0] == '-') {
      return Usage(("unknown option " + argument).c_str());
    } else if (command.empty()) {
      command = argument;
    } else {
      return Usage(("unexpected argument " + argument).c_str());
    }
  }
  if (command.empty()) return Usage("no command given");
  if (command != "info") return Usage(("unknown command " + command).c_str());

  try {
    const vtx::host::ModuleSession session(module_name);
    return vtx::host::RunInfo(session, stdout);
  } catch (const vtx::host::HostError& failure) {
    std::fprintf(stderr, "gamification-host: %s\n", failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "gamification-host: the module failed: %s\n", failure.what());
  }
  return kExitFailure;
}
