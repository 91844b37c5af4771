#include "fingerprint/system_disk.h"

#include <vector>

#include "platform/backends.h"
#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/files_port.h"
#include "platform/owned_hardware_handles.h"
#include "platform/portable/little_endian.h"

namespace vtx::fingerprint {
namespace {

using platform::Status;

constexpr std::uint32_t kPathCapacity = 260;

// The text up to its NUL; the buffer always holds one.
std::u16string Text(const std::vector<char16_t>& buffer) { return std::u16string(buffer.data()); }

}  // namespace

Status GetSystemDiskNumber(std::uint32_t& number, SystemDiskSteps* steps) {
  SystemDiskSteps local;
  SystemDiskSteps& s = steps != nullptr ? *steps : local;
  const platform::Backends& ports = platform::Current();

  std::vector<char16_t> directory(kPathCapacity + 1, u'\0');
  s.system_directory_status = ports.system_volume->GetSystemDirectoryW(directory.data(), kPathCapacity);
  if (s.system_directory_status != platform::kErrorSuccess) return s.system_directory_status;
  s.system_directory = Text(directory);

  std::vector<char16_t> mount_point(kPathCapacity + 1, u'\0');
  s.volume_path_status =
      ports.system_volume->GetVolumePathNameW(s.system_directory.c_str(), mount_point.data(), kPathCapacity);
  if (s.volume_path_status != platform::kErrorSuccess) return s.volume_path_status;
  s.volume_path = Text(mount_point);

  std::vector<char16_t> volume(kPathCapacity + 1, u'\0');
  s.volume_name_status =
      ports.system_volume->GetVolumeNameForVolumeMountPointW(s.volume_path.c_str(), volume.data(), kPathCapacity);
  if (s.volume_name_status != platform::kErrorSuccess) return s.volume_name_status;
  s.volume_name = Text(volume);

  // With its trailing backslash the path names the volume's root folder, not the volume.
  s.opened = s.volume_name;
  while (!s.opened.empty() && s.opened.back() == u'\\') s.opened.pop_back();
  platform::DeviceHandle handle = nullptr;
  s.open_status = ports.devices->CreateFileW(s.opened.c_str(), 0, platform::kFileShareRead | platform::kFileShareWrite,
                                             platform::kOpenExisting, 0, handle);
  if (s.open_status != platform::kErrorSuccess) return s.open_status;
  const platform::OwnedDevice device(handle);

  std::vector<std::uint8_t> answer(platform::kDeviceNumberSize, 0);
  std::uint32_t returned = 0;
  s.device_number_status = ports.devices->DeviceIoControl(device.get(), platform::kIoctlStorageGetDeviceNumber, nullptr,
                                                          0, answer.data(), platform::kDeviceNumberSize, returned);
  if (s.device_number_status != platform::kErrorSuccess) return s.device_number_status;
  number = platform::portable::ReadLittleEndian32(answer, platform::kDeviceNumberNumber);
  return platform::kErrorSuccess;
}

}  // namespace vtx::fingerprint
