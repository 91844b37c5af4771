#include "platform/posix/posix_hardware.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/portable/firmware_table_file.h"
#include "platform/portable/identify_replies.h"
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
constexpr char16_t kSystemScsiPortPath[] = u"\\\\.\\Scsi0:";

}  // namespace

Status PosixDevices::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t, std::uint32_t,
                                 std::uint32_t, DeviceHandle& device) {
  if (path == nullptr) return kErrorFileNotFound;
  const std::u16string_view name(path);
  if (name != kSystemDiskPath && name != kSystemScsiPortPath) return kErrorFileNotFound;
  auto open = std::make_unique<OpenDisk>();
  open->disk = ReadSystemDiskSerial(root_);
  if (open->disk.disk.empty()) return kErrorFileNotFound;
  open->scsi_port = name == kSystemScsiPortPath;
  // Reading and writing the disk itself takes the rights Windows asks administrators for; here,
  // those of passing it ATA commands.
  if (access != 0) {
    open->identify = ReadDiskIdentify(root_, open->disk, pass_through_);
    if (open->identify->open_status != kErrorSuccess) return open->identify->open_status;
  }
  std::lock_guard guard(lock_);
  device = open.get();
  open_[device] = std::move(open);
  return kErrorSuccess;
}

Status PosixDevices::DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input,
                                     std::uint32_t input_size, void* output, std::uint32_t output_size,
                                     std::uint32_t& returned) {
  returned = 0;
  std::lock_guard guard(lock_);
  const auto found = open_.find(device);
  if (found == open_.end()) return kErrorInvalidHandle;
  if ((input == nullptr && input_size != 0) || (output == nullptr && output_size != 0)) return kErrorNoAccess;
  const OpenDisk& open = *found->second;
  const auto* in = static_cast<const std::uint8_t*>(input);
  auto* out = static_cast<std::uint8_t*>(output);
  if (portable::IsIdentifyRequest(open.scsi_port, control_code)) {
    if (!open.identify) return kErrorAccessDenied;
    const DiskIdentify& identify = *open.identify;
    return portable::AnswerIdentifyRequest({identify.block ? &*identify.block : nullptr, identify.failure}, 0,
                                           open.scsi_port, control_code, in, input_size, out, output_size, returned);
  }
  if (control_code != kIoctlStorageQueryProperty) return kErrorInvalidFunction;
  if (input_size < kPropertyQuerySize) return kErrorInvalidParameter;
  const std::vector<std::uint8_t> descriptor =
      portable::StorageDescriptorAround(open.disk.serial.value_or(""), open.disk.bus_type);
  // A descriptor larger than the output is cut to it, as a port driver answers: its size field
  // tells the caller how much to ask for.
  returned = static_cast<std::uint32_t>(std::min<std::size_t>(descriptor.size(), output_size));
  if (returned != 0) std::memcpy(out, descriptor.data(), returned);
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
