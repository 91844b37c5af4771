#include "platform/backends.h"

#if GAMIFICATION_EMULATION
#include <cstdlib>
#include <filesystem>

#include "platform/emulated/emulated_machine.h"

#if defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
#include <sanitizer/lsan_interface.h>
#define GAMIFICATION_LEAK_CHECKER 1
#endif
#endif

namespace vtx::platform {

#if GAMIFICATION_EMULATION
namespace {

// The machine folder the environment names; empty when it names none.
std::filesystem::path MachineFolderSetting() {
#ifdef _WIN32
  // The wide form, so that a folder outside the ANSI code page is found too.
  wchar_t name[sizeof(emulated::kMachineSetting)];
  for (std::size_t i = 0; i < sizeof(emulated::kMachineSetting); ++i) name[i] = emulated::kMachineSetting[i];
  const wchar_t* setting = ::_wgetenv(name);
#else
  const char* setting = std::getenv(emulated::kMachineSetting);
#endif
  return setting != nullptr ? std::filesystem::path(setting) : std::filesystem::path();
}

const Backends& SelectDefaultBackends() {
  const std::filesystem::path folder = MachineFolderSetting();
  if (folder.empty()) return RealBackends();
  // The machine serves the whole process, as the real system does, and outlives any exit
  // processing that may still reach the ports.
  static const emulated::EmulatedMachine* machine = new emulated::EmulatedMachine(folder);
#if GAMIFICATION_LEAK_CHECKER
  // Unloading the module takes the only pointer to the machine with it; it is meant to stay.
  __lsan_ignore_object(machine);
#endif
  return machine->backends();
}

}  // namespace

const Backends& DefaultBackends() {
  static const Backends& selected = SelectDefaultBackends();
  return selected;
}

#else

const Backends& DefaultBackends() { return RealBackends(); }

#endif

}  // namespace vtx::platform
