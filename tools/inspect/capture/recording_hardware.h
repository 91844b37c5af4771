#pragma once

#include <map>
#include <mutex>

#include "platform/devices_port.h"
#include "platform/firmware_port.h"
#include "platform/services_port.h"
#include "platform/system_volume_port.h"
#include "recording.h"

namespace vtx::inspect::capture {

// The hardware ports of the module's code while a capture runs. Every call goes to the inner
// port unchanged; what it answered goes into the recording: each device open and request with
// its raw reply, the firmware table, the physical memory read, the identity driver's service,
// the Windows version, system directory and volume.
class RecordingDevices final : public platform::DevicesPort {
 public:
  RecordingDevices(platform::DevicesPort& inner, Recording& recording);

  platform::Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                               std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                               platform::DeviceHandle& device) override;
  platform::Status DeviceIoControl(platform::DeviceHandle device, std::uint32_t control_code, const void* input,
                                   std::uint32_t input_size, void* output, std::uint32_t output_size,
                                   std::uint32_t& returned) override;
  platform::Status CloseHandle(platform::DeviceHandle device) override;

 private:
  platform::DevicesPort& inner_;
  Recording& recording_;
  std::mutex lock_;
  std::map<platform::DeviceHandle, std::u16string> open_;  // handle: lower device name
};

class RecordingFirmware final : public platform::FirmwarePort {
 public:
  RecordingFirmware(platform::FirmwarePort& inner, Recording& recording);

  platform::Status GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer,
                                          std::uint32_t size, std::uint32_t& answer) override;
  platform::Status NtOpenSection(const char16_t* name, std::uint32_t desired_access, std::uint32_t attributes,
                                 platform::SectionHandle& section, platform::NtStatus& result) override;
  platform::Status MapViewOfSection(platform::SectionHandle section, std::uint64_t offset, std::uint32_t size,
                                    platform::SectionView& view) override;
  platform::Status ReadView(platform::SectionView view, std::uint32_t offset, void* buffer,
                            std::uint32_t size) override;
  platform::Status UnmapViewOfSection(platform::SectionView view) override;
  platform::Status CloseSection(platform::SectionHandle section) override;

 private:
  platform::FirmwarePort& inner_;
  Recording& recording_;
  std::mutex lock_;
  std::map<platform::SectionView, std::uint64_t> views_;  // view: its physical address
};

class RecordingServices final : public platform::ServicesPort {
 public:
  RecordingServices(platform::ServicesPort& inner, Recording& recording);

  platform::Status OpenSCManagerW(std::uint32_t access, platform::ServiceHandle& manager) override;
  platform::Status OpenServiceW(platform::ServiceHandle manager, const char16_t* name, std::uint32_t access,
                                platform::ServiceHandle& service) override;
  platform::Status StartServiceW(platform::ServiceHandle service) override;
  platform::Status CloseServiceHandle(platform::ServiceHandle handle) override;

 private:
  platform::ServicesPort& inner_;
  Recording& recording_;
  std::mutex lock_;
  platform::ServiceHandle identity_service_ = nullptr;
};

class RecordingSystemVolume final : public platform::SystemVolumePort {
 public:
  RecordingSystemVolume(platform::SystemVolumePort& inner, Recording& recording);

  std::uint32_t GetVersion() override;
  platform::Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) override;
  platform::Status GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) override;
  platform::Status GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                                     std::uint32_t capacity) override;

 private:
  platform::SystemVolumePort& inner_;
  Recording& recording_;
};

}  // namespace vtx::inspect::capture
