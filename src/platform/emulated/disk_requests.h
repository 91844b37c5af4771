#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/emulated/format/disks.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated {

// What a disk's replies give back of its folder (disks/N/), as a capture gathers it from the
// readers' requests: the storage descriptor and the IDENTIFY block.
struct DiskFilesRead {
  std::optional<std::vector<std::uint8_t>> descriptor;
  std::optional<format::IdentifyBlock> identify;
};

// One request a disk answers from its folder, on "\\.\PhysicalDriveN" or, `through_miniport`,
// on "\\.\ScsiN:" (the disk being target 0 of port N). Each disk reader's requests have a row
// here: the emulator answers by it, and capture takes the disk's files back out of the system's
// answers by it and knows which answers it need not keep under devices/.
struct DiskRequest {
  std::uint32_t control_code;
  bool through_miniport;
  // A disk without an IDENTIFY block answers the request "invalid function" (1).
  bool needs_identify;
  Status (*answer)(const format::Disk& disk, std::uint32_t disk_number, std::span<const std::uint8_t> input,
                   std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned);
  // Adds what a successful answer gives back of the disk's folder to `read`; false when it is the
  // answer for another disk than the device's own. Null for an answer that the disk's folder does
  // not give back as the system gave it (a capture keeps that one under devices/).
  bool (*take)(std::span<const std::uint8_t> input, std::span<const std::uint8_t> output, DiskFilesRead& read);
};

// Every request a disk answers, a row each.
std::span<const DiskRequest> DiskRequests();

// The row of `control_code` on the disk's drive or its SCSI port; null for any other request.
const DiskRequest* FindDiskRequest(std::uint32_t control_code, bool through_miniport);

// The disk's answer to one request; "invalid function" (1) for a request it has no row for.
Status AnswerDiskRequest(const format::Disk& disk, std::uint32_t disk_number, bool through_miniport,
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
