#pragma once

#include "platform/emulated/machine_drives.h"
#include "platform/emulated/machine_environment.h"
#include "platform/shell_port.h"

namespace vtx::platform::emulated {

// The shell of an emulated machine. The common application data folder is the machine's
// %ProgramData% (the call fails when the machine does not define it, or defines it empty);
// other folders are not emulated. Expansion uses the machine's environment; file attributes are
// the host's for the mapped path.
class EmulatedShell final : public ShellPort {
 public:
  EmulatedShell(const MachineEnvironment& environment, const MachineDrives& drives, ShellPort& host);

  HResult SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) override;
  Status ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                   std::uint32_t& length) override;
  Status GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) override;

 private:
  const MachineEnvironment& environment_;
  const MachineDrives& drives_;
  ShellPort& host_;
};

}  // namespace vtx::platform::emulated
