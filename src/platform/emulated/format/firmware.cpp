#include "platform/emulated/format/firmware.h"

#include <algorithm>

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/firmware_table_file.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated::format {

namespace {

// Far more than the longest entry point (31 bytes); the kernel's file holds just that.
constexpr std::uint64_t kMostEntryPointBytes = 4096;

// The pair of files Linux gives in /sys/firmware/dmi/tables: the entry point and the table.
std::optional<std::vector<std::uint8_t>> RsmbFromKernelFiles(MachineFileReader& files,
                                                             const std::filesystem::path& firmware_folder) {
  const std::filesystem::path entry_file = firmware_folder / kEntryPointFileName;
  const std::filesystem::path table_file = firmware_folder / kKernelTableFileName;
  const auto entry_point = files.Read(entry_file, kMostEntryPointBytes);
  const auto table = files.Read(table_file, portable::kMostSmbiosTableBytes);
  if (!entry_point && !table) return std::nullopt;
  if (!entry_point) throw MachineError(entry_file, 0, "is missing: DMI needs the entry point that describes it");
  if (!table) throw MachineError(table_file, 0, "is missing: smbios_entry_point needs the table it describes");
  std::string reason;
  if (!portable::IsSmbiosEntryPoint(*entry_point, reason)) throw MachineError(entry_file, 0, reason);
  auto rsmb = portable::RsmbFromEntryPoint(*entry_point, *table, reason);
  if (!rsmb) throw MachineError(table_file, 0, reason);
  return rsmb;
}

}  // namespace

Firmware ReadFirmware(MachineFileReader& files) {
  const std::filesystem::path& folder = files.folder();
  Firmware firmware;
  const std::filesystem::path table_file = folder / kFirmwareFolderName / kFirmwareTableFileName;
  if (const auto bytes = files.Read(table_file, portable::kMostFirmwareTableFileBytes)) {
    std::string reason;
    auto table = portable::ReadFirmwareTableFile(*bytes, reason);
    if (!table) throw MachineError(table_file, 0, reason);
    firmware.rsmb = std::move(table->rsmb);
  }
  if (auto rsmb = RsmbFromKernelFiles(files, folder / kFirmwareFolderName)) {
    if (firmware.rsmb)
      throw MachineError(folder / kFirmwareFolderName, 0,
                         "holds both smbios.bin and smbios_entry_point with DMI: a machine has one firmware table");
    firmware.rsmb = std::move(rsmb);
  }
  firmware.physical_memory = files.Read(folder / kFirmwareFolderName / kPhysicalMemoryFileName);
  return firmware;
}

FolderEntries WriteFirmware(const Firmware& firmware) {
  FolderEntries entries;
  const std::string folder = portable::ToUtf8(kFirmwareFolderName) + "/";
  if (firmware.rsmb) entries.push_back({folder + portable::ToUtf8(kFirmwareTableFileName), false, *firmware.rsmb});
  if (firmware.physical_memory)
    entries.push_back({folder + portable::ToUtf8(kPhysicalMemoryFileName), false, *firmware.physical_memory});
  return entries;
}

std::uint64_t PhysicalMemoryEnd(const PhysicalMemoryPieces& pieces) {
  std::uint64_t end = 0;
  for (const auto& [address, bytes] : pieces) end = std::max<std::uint64_t>(end, address + bytes.size());
  return end;
}

std::vector<std::uint8_t> PhysicalMemoryImage(const PhysicalMemoryPieces& pieces, std::size_t least_size) {
  std::vector<std::uint8_t> image(std::max(static_cast<std::size_t>(PhysicalMemoryEnd(pieces)), least_size), 0);
  for (const auto& [address, bytes] : pieces)
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(address));
  return image;
}

}  // namespace vtx::platform::emulated::format
