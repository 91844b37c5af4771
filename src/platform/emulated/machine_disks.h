#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/emulated/identify_text.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_error.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated {

inline constexpr char16_t kDisksFolderName[] = u"disks";

// One physical disk of disks/N/: its ATA IDENTIFY block (identify.bin, 512 bytes, or
// identify.txt, the same as hdparm --Istdout prints it), from which
// the SMART and SCSI miniport replies are built, and its storage descriptor, built around the
// serial text of serial.txt or taken as it is from descriptor.bin.
struct MachineDisk {
  std::optional<IdentifyBlock> identify;
  std::vector<std::uint8_t> descriptor;
};

// The disks of a machine, by number. A malformed disk folder throws MachineError; an IDENTIFY
// block that looks written in the wrong byte order adds to `warnings`.
std::map<std::uint32_t, MachineDisk> LoadMachineDisks(MachineFileReader& files, std::vector<MachineWarning>& warnings);

// The disk's answer to one request on "\\.\PhysicalDriveN" (storage query, SMART version and
// IDENTIFY) or, with `through_miniport`, on "\\.\ScsiN:" (the SCSI miniport's IDENTIFY, the disk
// being target 0 of port N).
Status AnswerDiskRequest(const MachineDisk& disk, std::uint32_t disk_number, bool through_miniport,
                         std::uint32_t control_code, const std::uint8_t* input, std::uint32_t input_size,
                         std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned);

// Copies a reply into an output area: all of it, or what fits with "more data" (234).
Status AnswerBytes(const std::vector<std::uint8_t>& reply, std::uint8_t* output, std::uint32_t output_size,
                   std::uint32_t& returned);

// Copies what fits of a reply into an output area and succeeds, as a storage port driver answers
// a property query: the caller learns the whole size from the descriptor's header and asks again.
Status AnswerFirstPart(const std::vector<std::uint8_t>& reply, std::uint8_t* output, std::uint32_t output_size,
                       std::uint32_t& returned);

}  // namespace vtx::platform::emulated
