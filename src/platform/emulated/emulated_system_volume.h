#pragma once

#include "platform/emulated/machine_system.h"
#include "platform/system_volume_port.h"

namespace vtx::platform::emulated {

// GetVersion answers system.txt's version. The system directory is system.txt's; the volume path
// of a path is its drive's root ("C:\"); the volume GUID path of the system directory's drive
// root is system.txt's SystemVolume. Any other mount point, or a machine without a SystemVolume,
// is "not found" (2); an answer longer than the buffer is "file name too long" (206).
class EmulatedSystemVolume final : public SystemVolumePort {
 public:
  explicit EmulatedSystemVolume(const MachineSystem& system) : system_(system) {}

  std::uint32_t GetVersion() override { return system_.version; }
  Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) override;
  Status GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) override;
  Status GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                           std::uint32_t capacity) override;

 private:
  const MachineSystem& system_;
};

}  // namespace vtx::platform::emulated
