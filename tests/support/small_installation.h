#pragma once

// A small installation of the product on an emulated machine, for the setup information and the
// analytics hits: program folder C:\P, setup folder C:\P\setup, data folder C:\D, the common
// application data folder C:\ProgramData, and what a test adds. The machine has no disks and no
// firmware table, so the hardware fingerprint has no input there.

#include <string_view>

#include "machine_builder.h"

namespace vtx::test::small_installation {

// The product's keys as the 32-bit module sees them on a 64-bit Windows.
inline constexpr char kProductKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor";
inline constexpr char kVolatileKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor\\Volatile";
inline constexpr char kPersistentStorageKey[] = "HKEY_CLASSES_ROOT\\VantorPersistentStorage";
inline constexpr char kShellFoldersKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

inline constexpr char kSetupFolder[] = "C:\\P\\setup";
inline constexpr char kStateFile[] = "C:\\P\\setup\\setup.ini";
inline constexpr char kStatsFile[] = "C:\\P\\setup\\Stats.ini";
inline constexpr char kServersDef[] = "C:\\P\\setup\\servers.def";
inline constexpr char kDefinitionsFile[] = "C:\\P\\defs\\vtxdefs.ini";

// 10.3.2700 packed.
inline constexpr std::uint32_t kRunningVersion = 0x0A030A8C;

// Registers the installation (without a running version) and the common application data
// folder, with `setup_ini` as the state file.
inline MachineBuilder& AddInstallation(MachineBuilder& builder, std::string_view setup_ini) {
  return builder.String(kProductKey, "ProgramFolder", "C:\\P")
      .String(kProductKey, "DataFolder", "C:\\D")
      .Environment("ProgramData", "C:\\ProgramData")
      .File(kStateFile, setup_ini);
}

// The installation with its running version and an empty statistics file: what a hit needs.
inline MachineBuilder& AddRunningInstallation(MachineBuilder& builder, std::string_view setup_ini) {
  return AddInstallation(builder, setup_ini)
      .Dword(kVolatileKey, "RunningVersion", kRunningVersion)
      .File(kStatsFile, "");
}

}  // namespace vtx::test::small_installation
