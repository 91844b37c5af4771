#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated {

inline constexpr char16_t kSystemFileName[] = u"system.txt";

// system.txt: the Windows version the machine reports, whether the process has administrator
// rights, the system directory, the GUID path of its volume and that volume's disk number.
struct MachineSystem {
  std::uint32_t version = 0x1DB10106;  // 6.1.7601, Windows 7 with its service pack
  bool administrator = true;
  std::u16string system_directory = u"C:\\Windows\\system32";
  std::optional<std::u16string> system_volume;  // "\\?\Volume{...}\"
  std::uint32_t system_disk = 0;

  // Without the file, the defaults above (and no system volume). A malformed file throws
  // MachineError.
  static MachineSystem Load(MachineFileReader& files);
};

}  // namespace vtx::platform::emulated
