#pragma once

#include "platform/devices_port.h"
#include "platform/firmware_port.h"
#include "platform/services_port.h"
#include "platform/system_volume_port.h"

namespace vtx::platform::posix {

// Linux has no Windows devices: every device path is "not found" (2), as on a Windows machine
// without that device.
class PosixDevices final : public DevicesPort {
 public:
  Status CreateFileW(const char16_t*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                     DeviceHandle&) override {
    return kErrorFileNotFound;
  }
  Status DeviceIoControl(DeviceHandle, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t,
                         std::uint32_t&) override {
    return kErrorInvalidHandle;
  }
  Status CloseHandle(DeviceHandle) override { return kErrorInvalidHandle; }
};

// The version a program without a compatibility manifest is told on current Windows (6.2, build
// 9200). Linux has no Windows system folder: the system directory is "not found" (2).
class PosixSystemVolume final : public SystemVolumePort {
 public:
  std::uint32_t GetVersion() override;
  Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) override;
  Status GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) override;
  Status GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                           std::uint32_t capacity) override;
};

// The raw SMBIOS table is the kernel's copy in /sys/firmware/dmi/tables (entry point and table),
// answered in the 'RSMB' layout; without it (it is readable by root only) the table is "not found"
// (2). Physical memory is out of reach, as on a Windows after XP: the section is
// STATUS_OBJECT_NAME_NOT_FOUND.
class PosixFirmware final : public FirmwarePort {
 public:
  Status GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer, std::uint32_t size,
                                std::uint32_t& answer) override;
  Status NtOpenSection(const char16_t*, std::uint32_t, std::uint32_t, SectionHandle&, NtStatus& result) override {
    result = kStatusObjectNameNotFound;
    return kErrorSuccess;
  }
  Status MapViewOfSection(SectionHandle, std::uint64_t, std::uint32_t, SectionView&) override {
    return kErrorInvalidHandle;
  }
  Status ReadView(SectionView, std::uint32_t, void*, std::uint32_t) override { return kErrorInvalidHandle; }
  Status UnmapViewOfSection(SectionView) override { return kErrorInvalidParameter; }
  Status CloseSection(SectionHandle) override { return kErrorInvalidHandle; }
};

// A service manager without services: it opens, and every service "does not exist" (1060).
class PosixServices final : public ServicesPort {
 public:
  Status OpenSCManagerW(std::uint32_t, ServiceHandle& manager) override;
  Status OpenServiceW(ServiceHandle, const char16_t*, std::uint32_t, ServiceHandle&) override {
    return kErrorServiceDoesNotExist;
  }
  Status StartServiceW(ServiceHandle) override { return kErrorInvalidHandle; }
  Status CloseServiceHandle(ServiceHandle) override { return kErrorSuccess; }
};

}  // namespace vtx::platform::posix
