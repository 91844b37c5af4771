#include "platform/emulated/device_answers.h"

#include "platform/device_control_codes.h"

namespace vtx::platform::emulated {

bool AnswersFromMachineFiles(DeviceKind kind, std::uint32_t code, bool succeeded) {
  if (kind == DeviceKind::kIdentityDriver && code == kIoctlIdentityDriverSmbios) return true;
  if (!succeeded) return false;
  return code == kIoctlStorageGetDeviceNumber || code == kIoctlStorageQueryProperty || code == kSmartRcvDriveData ||
         code == kIoctlScsiMiniport;
}

bool AnswersInvalidFunction(DeviceKind kind, bool has_identify, std::uint32_t code) {
  switch (kind) {
    case DeviceKind::kDisk:
    case DeviceKind::kScsiPort:
      return !has_identify && (code == kSmartGetVersion || code == kSmartRcvDriveData || code == kIoctlScsiMiniport);
    case DeviceKind::kVolume: return code != kIoctlStorageGetDeviceNumber;
    case DeviceKind::kIdentityDriver: return code != kIoctlIdentityDriverSmbios;
    case DeviceKind::kFixedOnly: return true;
  }
  return true;
}

}  // namespace vtx::platform::emulated
