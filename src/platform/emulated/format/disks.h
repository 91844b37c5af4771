#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/format/identify_text.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated::format {

inline constexpr char16_t kDisksFolderName[] = u"disks";

// One physical disk, disks/N/ (docs/machine.md, "disks/N/"): its ATA IDENTIFY block
// (identify.bin, 512 bytes, or identify.txt, the same as hdparm --Istdout prints it), from which
// the SMART and SCSI miniport replies are built, and its storage descriptor, built around the
// serial text of serial.txt or taken as it is from descriptor.bin. Without either file the
// descriptor is the one around an empty serial.
struct Disk {
  std::optional<IdentifyBlock> identify;
  std::vector<std::uint8_t> descriptor;

  friend bool operator==(const Disk&, const Disk&) = default;
};

// The disks of a machine, by number.
using Disks = std::map<std::uint32_t, Disk>;

// The storage descriptor of a disk whose folder has neither serial.txt nor descriptor.bin.
std::vector<std::uint8_t> DescriptorWithoutSerial();

// disks/ of the machine. A malformed disk folder throws MachineError; an IDENTIFY block that
// looks written in the wrong byte order adds to `warnings`.
Disks ReadDisks(MachineFileReader& files, std::vector<MachineWarning>& warnings);

// disks/N/ for each disk: descriptor.bin unless the descriptor is DescriptorWithoutSerial()
// (the folder alone then says it), then identify.bin when it has a block.
FolderEntries WriteDisks(const Disks& disks);

}  // namespace vtx::platform::emulated::format
