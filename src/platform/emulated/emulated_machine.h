#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/backends.h"
#include "platform/emulated/emulated_devices.h"
#include "platform/emulated/emulated_files.h"
#include "platform/emulated/emulated_firmware.h"
#include "platform/emulated/emulated_processes.h"
#include "platform/emulated/emulated_registry.h"
#include "platform/emulated/emulated_services.h"
#include "platform/emulated/emulated_shell.h"
#include "platform/emulated/emulated_system_volume.h"
#include "platform/emulated/machine_drives.h"
#include "platform/emulated/machine_environment.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_system.h"

namespace vtx::platform::emulated {

// The environment setting that names the machine folder of a build with emulation.
inline constexpr char kMachineSetting[] = "GAMIFICATION_MACHINE";

// A Windows machine described by a folder: a 64-bit Windows as the 32-bit module sees it. Its
// registry, environment, drives, system volume, disks, firmware tables and identity driver are the
// folder's; the ports it does not emulate are the host's.
class EmulatedMachine {
 public:
  // Reads the machine folder. Every file is optional (a missing registry is an empty one); a
  // missing folder or a malformed file throws MachineError naming the file and the line. A
  // folder a capture wrote is checked against the capture's record first (CheckCapture).
  explicit EmulatedMachine(const std::filesystem::path& folder, const Backends& host = RealBackends());
  EmulatedMachine(const EmulatedMachine&) = delete;
  EmulatedMachine& operator=(const EmulatedMachine&) = delete;

  // The machine's ports, and the host's for the others.
  [[nodiscard]] const Backends& backends() const { return backends_; }
  [[nodiscard]] const MachineDrives& drives() const { return drives_; }
  [[nodiscard]] const MachineEnvironment& environment() const { return environment_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  // What the machine took but looks wrong (an IDENTIFY block in the wrong byte order), in the
  // order the files were read.
  // A capture's notes of what it could not keep come first.
  [[nodiscard]] const std::vector<MachineWarning>& warnings() const { return warnings_; }
  // How often the identity driver's service was started.
  [[nodiscard]] int identity_driver_starts() const { return services_.starts(); }

 private:
  // Every file the machine is loaded from is read through `files`, the checked folder's.
  EmulatedMachine(MachineFileReader files, const Backends& host);

  std::vector<MachineWarning> warnings_;  // first: the folder's check adds to it
  std::filesystem::path folder_;
  MachineEnvironment environment_;
  MachineDrives drives_;
  EmulatedRegistry registry_;
  EmulatedShell shell_;
  EmulatedProcesses processes_;
  EmulatedFiles files_;
  MachineSystem system_;
  EmulatedSystemVolume system_volume_;
  EmulatedDevices devices_;
  EmulatedFirmware firmware_port_;
  EmulatedServices services_;
  Backends backends_;
};

}  // namespace vtx::platform::emulated
