#include "platform/emulated/device_answers.h"

#include <algorithm>

#include "platform/device_control_codes.h"
#include "platform/emulated/disk_requests.h"

namespace vtx::platform::emulated {
namespace {

// The readers send each disk request to one kind of device only (the drive or its port), so a
// code alone says which row it is.
template <typename Test>
bool AnyDiskRequest(std::uint32_t code, Test test) {
  const std::span<const DiskRequest> requests = DiskRequests();
  return std::any_of(requests.begin(), requests.end(),
                     [&](const DiskRequest& request) { return request.control_code == code && test(request); });
}

}  // namespace

bool AnswersFromMachineFiles(DeviceKind kind, std::uint32_t code, bool succeeded) {
  if (kind == DeviceKind::kIdentityDriver && code == kIoctlIdentityDriverSmbios) return true;
  if (!succeeded) return false;
  return code == kIoctlStorageGetDeviceNumber ||
         AnyDiskRequest(code, [](const DiskRequest& request) { return request.take != nullptr; });
}

bool AnswersInvalidFunction(DeviceKind kind, bool has_identify, std::uint32_t code) {
  switch (kind) {
    case DeviceKind::kDisk:
    case DeviceKind::kScsiPort:
      return !has_identify && AnyDiskRequest(code, [](const DiskRequest& request) { return request.needs_identify; });
    case DeviceKind::kVolume: return code != kIoctlStorageGetDeviceNumber;
    case DeviceKind::kIdentityDriver: return code != kIoctlIdentityDriverSmbios;
    case DeviceKind::kFixedOnly: return true;
  }
  return true;
}

}  // namespace vtx::platform::emulated
