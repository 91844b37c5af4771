#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated::format {

inline constexpr char16_t kSystemFileName[] = u"system.txt";

// system.txt, a settings file by the key=value rule of the machine's text files (docs/machine.md,
// "system.txt"), each line optional:
//   WindowsVersion=MAJOR.MINOR[.BUILD]   as GetVersion answers it (major in the low byte)
//   Administrator=yes|no                 (also true/false, 1/0)
//   SystemDirectory=C:\...               absolute
//   SystemVolume=\\?\Volume{GUID}\       the system directory's volume
//   SystemDisk=N                         that volume's disk (decimal, or hexadecimal after 0x)
// Another name, or a value of another form, is refused with the file and line.
struct SystemText {
  std::optional<std::uint32_t> version;
  std::optional<bool> administrator;
  std::optional<std::u16string> system_directory;
  std::optional<std::u16string> system_volume;
  std::optional<std::uint32_t> system_disk;

  friend bool operator==(const SystemText&, const SystemText&) = default;
};

// The machine's system.txt; nothing set without the file. A malformed one throws MachineError.
SystemText ReadSystemText(MachineFileReader& files);

// system.txt in UTF-8, a line for each value set, in the order above, lines ending in a line
// feed; the file even when nothing is set. Values the reader refuses (a build above 32767, a
// directory that is not absolute, ...), blanks around them and line ends cannot be written.
FolderEntries WriteSystemText(const SystemText& system);

}  // namespace vtx::platform::emulated::format
