#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devices_port.h"
#include "platform/emulated/device_answers.h"
#include "platform/emulated/disk_requests.h"
#include "platform/emulated/format/devices.h"
#include "platform/emulated/format/identity_driver.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_system.h"

namespace vtx::platform::emulated {

// The devices of an emulated machine: "\\.\PhysicalDriveN" and "\\.\ScsiN:" for each disk N,
// the system volume's GUID path (without its trailing backslash), "\\.\VtxHWID" while the
// identity driver's service is installed, and every device of devices/. A fixed reply of
// devices/ answers before the device's own. Without administrator rights an open of a disk or
// SCSI port that asks for any access right is "access denied" (5). Anything else is "not found"
// (2), and a handle this port did not give out is "invalid handle" (6).
class EmulatedDevices final : public DevicesPort {
 public:
  // Reads the machine's disks/, devices/ and identity-driver/ (a disk's IDENTIFY block that looks
  // written in the wrong byte order adds to `warnings`).
  EmulatedDevices(const MachineSystem& system, MachineFileReader& files, std::vector<MachineWarning>& warnings);

  // The identity driver's files, which its service answers from too.
  [[nodiscard]] const format::IdentityDriver& driver() const { return driver_; }

  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                     DeviceHandle& device) override;
  Status DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input, std::uint32_t input_size,
                         void* output, std::uint32_t output_size, std::uint32_t& returned) override;
  Status CloseHandle(DeviceHandle device) override;

 private:
  using Kind = DeviceKind;
  struct Open {
    Kind kind;
    std::uint32_t number;
    std::string name;
  };

  const MachineSystem& system_;
  const format::Disks disks_;
  const format::Devices replies_;
  const format::IdentityDriver driver_;
  std::mutex lock_;
  std::map<DeviceHandle, std::unique_ptr<Open>> open_;
};

}  // namespace vtx::platform::emulated
