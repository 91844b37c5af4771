#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated::format {

inline constexpr char16_t kFirmwareFolderName[] = u"firmware";
inline constexpr char16_t kFirmwareTableFileName[] = u"smbios.bin";
// Instead of smbios.bin, the files Linux gives in /sys/firmware/dmi/tables, copied as they are.
inline constexpr char16_t kEntryPointFileName[] = u"smbios_entry_point";
inline constexpr char16_t kKernelTableFileName[] = u"DMI";
inline constexpr char16_t kPhysicalMemoryFileName[] = u"physical-memory.bin";

// Windows offers "\Device\PhysicalMemory" to administrators up to version 5.x; from this major
// version on it refuses every caller.
inline constexpr std::uint32_t kFirstWindowsMajorWithoutPhysicalMemory = 6;

// firmware/ (docs/machine.md, "firmware/"): smbios.bin, the firmware table, in
// GetSystemFirmwareTable('RSMB')'s answer layout or as dmidecode --dump-bin writes it (told apart
// by content), or the kernel's pair smbios_entry_point and DMI; physical-memory.bin, an image of
// physical memory from address 0, for Windows XP's path.
struct Firmware {
  std::optional<std::vector<std::uint8_t>> rsmb;  // always in the 'RSMB' answer layout
  std::optional<std::vector<std::uint8_t>> physical_memory;

  friend bool operator==(const Firmware&, const Firmware&) = default;
};

// firmware/ of the machine. A table file of neither layout, an empty or a truncated one throws
// MachineError.
Firmware ReadFirmware(MachineFileReader& files);

// firmware/smbios.bin in the 'RSMB' layout and firmware/physical-memory.bin, each when the
// firmware has it. The caller makes sure the table is one ReadFirmware takes
// (portable::ReadFirmwareTableFile).
FolderEntries WriteFirmware(const Firmware& firmware);

// The bytes of physical memory by physical address, as a reader saw them.
using PhysicalMemoryPieces = std::map<std::uint64_t, std::vector<std::uint8_t>>;

// Where the last of `pieces` ends: the size of their image.
std::uint64_t PhysicalMemoryEnd(const PhysicalMemoryPieces& pieces);

// The image of physical memory holding `pieces`, each at its address, zero bytes between them, as
// long as the last piece ends or `least_size` when that is more. A piece overlapping an earlier
// one overwrites it. The caller bounds the end (PhysicalMemoryEnd) before.
std::vector<std::uint8_t> PhysicalMemoryImage(const PhysicalMemoryPieces& pieces, std::size_t least_size = 0);

}  // namespace vtx::platform::emulated::format
