#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/emulated/machine_file.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated {

inline constexpr char16_t kDevicesFolderName[] = u"devices";

// Replies fixed by hand, for hostile tests: devices/NAME/CODE.bin (the reply bytes) or
// devices/NAME/CODE.error (a decimal Win32 error) for a control code CODE in hexadecimal, and
// devices/NAME/open.error for the error that opening the device answers. NAME is the device path
// without its "\\.\" or "\\?\" prefix and without a colon ("PhysicalDrive0", "Scsi0",
// "Volume{...}", "VtxHWID"), compared without regard to ASCII case.
class DeviceReplies {
 public:
  struct Reply {
    Status error = kErrorSuccess;     // the request's status when no bytes are given
    std::vector<std::uint8_t> bytes;  // copied into the output (kErrorMoreData when it is shorter)
    bool has_bytes = false;
  };

  // A malformed folder throws MachineError.
  static DeviceReplies Load(MachineFileReader& files);

  [[nodiscard]] bool Knows(const std::string& device) const;
  [[nodiscard]] std::optional<Status> OpenError(const std::string& device) const;
  [[nodiscard]] const Reply* Find(const std::string& device, std::uint32_t control_code) const;

  // The name a device path has here ("\\.\Scsi3:" is "scsi3"), folded to lower case.
  static std::string DeviceName(const std::u16string& path);

 private:
  struct Device {
    std::optional<Status> open_error;
    std::map<std::uint32_t, Reply> replies;
  };
  std::map<std::string, Device> devices_;
};

}  // namespace vtx::platform::emulated
