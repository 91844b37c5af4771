#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated {

// What system.txt (format/system_text.h) makes of the machine: the Windows version it reports,
// whether the process has administrator rights, the system directory, the GUID path of its
// volume and that volume's disk number, each the default below where the file says nothing.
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
