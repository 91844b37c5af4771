#pragma once

// Machines with one installation of the product and States loaded on them.

#include <memory>
#include <string>
#include <string_view>

#include "install_state/state.h"
#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::provo::test_state {

// The first candidate key as the 32-bit module sees it on a 64-bit Windows.
inline constexpr char kProductKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor";
// Shared between the views (Windows 7 and later).
inline constexpr char kPersistentStorageKey[] = "HKEY_CLASSES_ROOT\\VantorPersistentStorage";
inline constexpr char kProgramFolder[] = "C:\\P";
inline constexpr char kSetupFolder[] = "C:\\P\\setup";
inline constexpr char kStateFile[] = "C:\\P\\setup\\setup.ini";

// Registers the installation: program folder C:\P, data folder C:\D, setup folder by default.
inline test::MachineBuilder& AddInstallation(test::MachineBuilder& builder) {
  return builder.String(kProductKey, "ProgramFolder", kProgramFolder).String(kProductKey, "DataFolder", "C:\\D");
}

struct LoadedState {
  std::unique_ptr<State> state;
  std::u16string constructed_guid;  // setup.guid before load
  bool loaded = false;
};

// Builds a State on the machine and loads it; what load throws leaves.
inline LoadedState LoadState(test::MachineBuilder& builder) {
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  LoadedState result;
  result.state = std::make_unique<State>();
  result.constructed_guid = result.state->setup.guid;
  result.loaded = result.state->load();
  return result;
}

// A machine with the installation and `setup_ini` as its state file.
inline LoadedState LoadStateFile(std::string_view setup_ini) {
  test::MachineBuilder builder;
  AddInstallation(builder).File(kStateFile, setup_ini);
  return LoadState(builder);
}

}  // namespace vtx::provo::test_state
