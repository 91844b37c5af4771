#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/devices_port.h"
#include "platform/firmware_port.h"
#include "platform/posix/ata_pass_through.h"
#include "platform/posix/disk_identify.h"
#include "platform/posix/sysfs_disk.h"
#include "platform/services_port.h"
#include "platform/system_volume_port.h"

namespace vtx::platform::posix {

// The system disk as "\\.\PhysicalDrive0" and as target 0 of "\\.\Scsi0:": the disk that holds
// the root file system, found in sysfs below `root` (sysfs_disk.h). Opened asking for no access
// rights, the disk answers the storage query with a descriptor around the serial sysfs gives
// (none when it gives none). Opened for reading and writing, disk and port send the disk IDENTIFY
// DEVICE through the kernel's ATA pass-through (disk_identify.h, through `pass_through`) and
// answer the SMART and SCSI miniport requests from its block as a Windows storage driver does
// (portable/identify_replies.h); the open fails as Windows' does without administrator rights (5)
// where the process may not pass ATA commands, and the requests fail where the disk takes none
// (1) or aborted it (31). A handle opened without rights answers those requests "access denied"
// (5), as Windows checks each request's access. Every other device path is "not found" (2), as on
// a Windows machine without that device. The disk number is 0 because Linux has no Windows
// system folder and the module then asks disk 0.
class PosixDevices final : public DevicesPort {
 public:
  explicit PosixDevices(std::filesystem::path root = "/", DiskPassThrough& pass_through = KernelPassThrough())
      : root_(std::move(root)), pass_through_(pass_through) {}
  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                     DeviceHandle& device) override;
  Status DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input, std::uint32_t input_size,
                         void* output, std::uint32_t output_size, std::uint32_t& returned) override;
  Status CloseHandle(DeviceHandle device) override;

 private:
  struct OpenDisk {
    SystemDiskSerial disk;
    bool scsi_port = false;                // opened as "\\.\Scsi0:"
    std::optional<DiskIdentify> identify;  // when opened for reading and writing
  };
  std::filesystem::path root_;
  DiskPassThrough& pass_through_;
  std::mutex lock_;
  std::map<DeviceHandle, std::unique_ptr<OpenDisk>> open_;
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
