#include "platform/posix/posix_hardware.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/portable/firmware_table_file.h"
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

}  // namespace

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
