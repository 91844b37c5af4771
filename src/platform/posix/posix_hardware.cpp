#include "platform/posix/posix_hardware.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/portable/firmware_table_file.h"
#include "platform/portable/storage_descriptor.h"
#include "platform/read_only_file.h"

namespace vtx::platform::posix {
namespace {

constexpr std::uint32_t kReportedVersion = 0x23F00206;  // 6.2, build 9200

constexpr char kEntryPointFile[] = "/sys/firmware/dmi/tables/smbios_entry_point";
constexpr char kTableFile[] = "/sys/firmware/dmi/tables/DMI";

// Nothing when the file is missing, unreadable, no regular file or larger than a table can be:
// the firmware table is then not found, as on a system without one.
std::optional<std::vector<std::uint8_t>> ReadWhole(const char* file) {
  ReadOnlyFile opened(file, ReadOnlyFile::Accept::kRegularFile);
  return opened.ReadAll(portable::kMostSmbiosTableBytes);
}

std::optional<std::vector<std::uint8_t>> KernelRsmb() {
  const auto entry_point = ReadWhole(kEntryPointFile);
  if (!entry_point) return std::nullopt;
  const auto table = ReadWhole(kTableFile);
  if (!table) return std::nullopt;
  std::string reason;
  return portable::RsmbFromEntryPoint(*entry_point, *table, reason);
}

// Something that is no null pointer, for a manager that holds nothing.
int manager_token;

constexpr char16_t kSystemDiskPath[] = u"\\\\.\\PhysicalDrive0";

}  // namespace

Status PosixDevices::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t, std::uint32_t,
                                 std::uint32_t, DeviceHandle& device) {
  if (path == nullptr || std::u16string_view(path) != kSystemDiskPath) return kErrorFileNotFound;
  auto disk = std::make_unique<SystemDiskSerial>(ReadSystemDiskSerial(root_));
  if (disk->disk.empty()) return kErrorFileNotFound;
  // Reading and writing the disk itself takes the rights Windows asks administrators for.
  if (access != 0 && ::access((root_ / "dev" / disk->disk).c_str(), R_OK | W_OK) != 0)
    return errno == EACCES || errno == EPERM || errno == EROFS ? kErrorAccessDenied : kErrorFileNotFound;
  std::lock_guard guard(lock_);
  device = disk.get();
  open_[device] = std::move(disk);
  return kErrorSuccess;
}

Status PosixDevices::DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void*,
                                     std::uint32_t input_size, void* output, std::uint32_t output_size,
                                     std::uint32_t& returned) {
  returned = 0;
  std::vector<std::uint8_t> descriptor;
  {
    std::lock_guard guard(lock_);
    const auto found = open_.find(device);
    if (found == open_.end()) return kErrorInvalidHandle;
    if (control_code != kIoctlStorageQueryProperty) return kErrorInvalidFunction;
    if (input_size < kPropertyQuerySize) return kErrorInvalidParameter;
    descriptor = portable::StorageDescriptorAround(found->second->serial.value_or(""), found->second->bus_type);
  }
  // A descriptor larger than the output is cut to it, as a port driver answers: its size field
  // tells the caller how much to ask for.
  returned = static_cast<std::uint32_t>(std::min<std::size_t>(descriptor.size(), output_size));
  if (returned != 0) std::memcpy(output, descriptor.data(), returned);
  return kErrorSuccess;
}

Status PosixDevices::CloseHandle(DeviceHandle device) {
  std::lock_guard guard(lock_);
  return open_.erase(device) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

std::uint32_t PosixSystemVolume::GetVersion() { return kReportedVersion; }

Status PosixSystemVolume::GetSystemDirectoryW(char16_t*, std::uint32_t) { return kErrorFileNotFound; }

Status PosixSystemVolume::GetVolumePathNameW(const char16_t*, char16_t*, std::uint32_t) { return kErrorFileNotFound; }

Status PosixSystemVolume::GetVolumeNameForVolumeMountPointW(const char16_t*, char16_t*, std::uint32_t) {
  return kErrorFileNotFound;
}

Status PosixFirmware::GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer,
                                             std::uint32_t size, std::uint32_t& answer) {
  answer = 0;
  if (provider != kFirmwareProviderRsmb || table_id != 0) return kErrorInvalidParameter;
  const auto rsmb = KernelRsmb();
  if (!rsmb) return kErrorFileNotFound;
  answer = static_cast<std::uint32_t>(rsmb->size());
  if (buffer != nullptr && size >= rsmb->size()) std::memcpy(buffer, rsmb->data(), rsmb->size());
  return kErrorSuccess;
}

Status PosixServices::OpenSCManagerW(std::uint32_t, ServiceHandle& manager) {
  manager = &manager_token;
  return kErrorSuccess;
}

}  // namespace vtx::platform::posix
