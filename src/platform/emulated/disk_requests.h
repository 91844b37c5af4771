#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/format/disks.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated {

// The disk's answer to one request on "\\.\PhysicalDriveN" (storage query, SMART version and
// IDENTIFY) or, with `through_miniport`, on "\\.\ScsiN:" (the SCSI miniport's IDENTIFY, the disk
// being target 0 of port N).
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
