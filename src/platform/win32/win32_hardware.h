#pragma once

#include "platform/devices_port.h"
#include "platform/firmware_port.h"
#include "platform/services_port.h"
#include "platform/system_volume_port.h"

namespace vtx::platform::win32 {

// The real calls, each passed through as it is.
class Win32Devices final : public DevicesPort {
 public:
  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                     DeviceHandle& device) override;
  Status DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input, std::uint32_t input_size,
                         void* output, std::uint32_t output_size, std::uint32_t& returned) override;
  Status CloseHandle(DeviceHandle device) override;
};

class Win32SystemVolume final : public SystemVolumePort {
 public:
  std::uint32_t GetVersion() override;
  Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) override;
  Status GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) override;
  Status GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                           std::uint32_t capacity) override;
};

// GetSystemFirmwareTable and the native section calls are looked up at run time.
class Win32Firmware final : public FirmwarePort {
 public:
  Status GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer, std::uint32_t size,
                                std::uint32_t& answer) override;
  Status NtOpenSection(const char16_t* name, std::uint32_t desired_access, std::uint32_t attributes,
                       SectionHandle& section, NtStatus& result) override;
  Status MapViewOfSection(SectionHandle section, std::uint64_t offset, std::uint32_t size, SectionView& view) override;
  Status ReadView(SectionView view, std::uint32_t offset, void* buffer, std::uint32_t size) override;
  Status UnmapViewOfSection(SectionView view) override;
  Status CloseSection(SectionHandle section) override;
};

class Win32Services final : public ServicesPort {
 public:
  Status OpenSCManagerW(std::uint32_t access, ServiceHandle& manager) override;
  Status OpenServiceW(ServiceHandle manager, const char16_t* name, std::uint32_t access,
                      ServiceHandle& service) override;
  Status StartServiceW(ServiceHandle service) override;
  Status CloseServiceHandle(ServiceHandle handle) override;
};

}  // namespace vtx::platform::win32
