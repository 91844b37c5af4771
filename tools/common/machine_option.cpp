#include "machine_option.h"

#include "tool_error.h"

#if GAMIFICATION_EMULATION
#include "machine_reading.h"
#include "platform/emulated/offered_machine.h"
#endif

namespace vtx::tools {

#if GAMIFICATION_EMULATION

void UseMachine(const std::string& folder, const char* tool, std::string_view) {
  NamedMachine named = ReadNamedMachine(folder, tool);
  SetMachineSetting(named.folder);
  // This program's ports serve the machine just read rather than reading the folder again.
  platform::emulated::OfferDefaultMachine(std::move(named.machine));
}

#else

void UseMachine(const std::string& folder, const char*, std::string_view module) {
  // The module of this build reads no machine whatever its environment says, so the folder would
  // be ignored in silence; the support tool replays machines in every build.
  throw ToolError("--machine needs a module built with emulated machines; this build's " + std::string(module) +
                      " knows only the real system; use gamification-inspect --machine DIR to replay a machine",
                  FailureKind::kMachine, folder);
}

#endif

}  // namespace vtx::tools
