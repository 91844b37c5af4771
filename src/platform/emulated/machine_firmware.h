#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vtx::platform::emulated {

inline constexpr char16_t kFirmwareFolderName[] = u"firmware";

// firmware/smbios.bin: the firmware table, in GetSystemFirmwareTable('RSMB')'s answer layout or
// as dmidecode --dump-bin writes it (told apart by content). firmware/physical-memory.bin: an
// image of physical memory from address 0, for Windows XP's path.
struct MachineFirmware {
  std::optional<std::vector<std::uint8_t>> rsmb;  // always in the 'RSMB' answer layout
  std::optional<std::vector<std::uint8_t>> physical_memory;

  // A table file of neither layout, an empty or a truncated one throws MachineError.
  static MachineFirmware Load(const std::filesystem::path& folder);
};

}  // namespace vtx::platform::emulated
