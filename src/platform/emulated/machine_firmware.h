#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated {

inline constexpr char16_t kFirmwareFolderName[] = u"firmware";
inline constexpr char16_t kFirmwareTableFileName[] = u"smbios.bin";
// Instead of smbios.bin, the files Linux gives in /sys/firmware/dmi/tables, copied as they are.
inline constexpr char16_t kEntryPointFileName[] = u"smbios_entry_point";
inline constexpr char16_t kKernelTableFileName[] = u"DMI";

// firmware/smbios.bin: the firmware table, in GetSystemFirmwareTable('RSMB')'s answer layout or
// as dmidecode --dump-bin writes it (told apart by content), or the kernel's pair
// firmware/smbios_entry_point and firmware/DMI. firmware/physical-memory.bin: an
// image of physical memory from address 0, for Windows XP's path.
struct MachineFirmware {
  std::optional<std::vector<std::uint8_t>> rsmb;  // always in the 'RSMB' answer layout
  std::optional<std::vector<std::uint8_t>> physical_memory;

  // A table file of neither layout, an empty or a truncated one throws MachineError.
  static MachineFirmware Load(MachineFileReader& files);
};

// The bytes of physical memory by physical address, as a reader saw them.
using PhysicalMemoryPieces = std::map<std::uint64_t, std::vector<std::uint8_t>>;

// Where the last of `pieces` ends: the size of their image.
std::uint64_t PhysicalMemoryEnd(const PhysicalMemoryPieces& pieces);

// firmware/physical-memory.bin holding `pieces`, each at its address, zero bytes between them,
// as long as the last piece ends or `least_size` when that is more. A piece overlapping an
// earlier one overwrites it. The caller bounds the end (PhysicalMemoryEnd) before.
std::vector<std::uint8_t> PhysicalMemoryImage(const PhysicalMemoryPieces& pieces, std::size_t least_size = 0);

}  // namespace vtx::platform::emulated
