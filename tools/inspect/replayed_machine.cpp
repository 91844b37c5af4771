#include "replayed_machine.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "command.h"
#include "machine_reading.h"
#include "platform/backends.h"
#include "platform/no_destructor.h"

namespace vtx::inspect {
namespace {

// The machine and its scope stay until the process ends: whatever runs late in exit processing
// reads the same machine as the command did.
struct Replay {
  tools::NamedMachine named;
  std::optional<platform::ScopedBackends> scope;
};

platform::NoDestructor<Replay>& Replayed() {
  static platform::NoDestructor<Replay> replay;
  return replay;
}

}  // namespace

void ReplayMachine(const std::string& folder) {
  Replay& replay = Replayed().get();
  replay.named = tools::ReadNamedMachine(folder, kToolName);
  // Installed whole before the setting changes: the default backends are never chosen, so a
  // machine the setting named before is not read at all.
  replay.scope.emplace(replay.named.machine->backends());
  tools::SetMachineSetting(replay.named.folder);
}

std::string ReplayedMachineFolder() {
  const Replay& replay = Replayed().get();
  if (replay.named.machine) {
    const std::u8string folder = replay.named.folder.u8string();
    return std::string(folder.begin(), folder.end());
  }
#if GAMIFICATION_EMULATION
  const char* setting = std::getenv(platform::emulated::kMachineSetting);
  if (setting != nullptr) return setting;
#endif
  return {};
}

}  // namespace vtx::inspect
