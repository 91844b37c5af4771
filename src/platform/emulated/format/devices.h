#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated::format {

inline constexpr char16_t kDevicesFolderName[] = u"devices";

// Replies fixed by hand, for hostile tests, and those a capture keeps (docs/machine.md,
// "devices/"): devices/NAME/CODE.bin (the reply bytes) or devices/NAME/CODE.error (a decimal
// Win32 error) for a control code CODE in hexadecimal, and devices/NAME/open.error for the error
// that opening the device answers. NAME is the device path without its "\\.\" or "\\?\" prefix
// and without a colon ("PhysicalDrive0", "Scsi0", "Volume{...}", "VtxHWID"), compared without
// regard to ASCII case. The folder alone makes the device exist.
struct DeviceReply {
  std::optional<std::vector<std::uint8_t>> bytes;  // copied into the output (234 when it is shorter)
  Status error = kErrorSuccess;                    // the request's status when there are no bytes

  friend bool operator==(const DeviceReply&, const DeviceReply&) = default;
};

struct Device {
  std::string name;  // NAME as the folder is written, UTF-8
  std::optional<Status> open_error;
  std::map<std::uint32_t, DeviceReply> replies;  // by control code

  friend bool operator==(const Device&, const Device&) = default;
};

// The devices of devices/, by DeviceKey of their names.
using Devices = std::map<std::string, Device>;

// The NAME a device path is filed under: "\\.\Scsi3:" is "Scsi3".
std::u16string DeviceFolderName(std::u16string_view path);

// What a device's NAME, or a device path, is compared by: NAME in UTF-8, ASCII letters in lower
// case ("\\.\Scsi3:" is "scsi3").
std::string DeviceKey(std::string_view name);
std::string DeviceKeyOfPath(std::u16string_view path);

// devices/ of the machine. A malformed folder throws MachineError.
Devices ReadDevices(MachineFileReader& files);

// devices/NAME/ for each device, then its open.error and its replies by control code (upper-case
// hexadecimal), a reply with bytes as CODE.bin, any other as CODE.error.
FolderEntries WriteDevices(const Devices& devices);

}  // namespace vtx::platform::emulated::format
