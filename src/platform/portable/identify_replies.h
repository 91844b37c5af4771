#pragma once

#include <cstdint>

#include "platform/device_layouts.h"
#include "platform/error_codes.h"

namespace vtx::platform::portable {

// What a disk gives for ATA IDENTIFY DEVICE.
struct AtaIdentify {
  const IdentifyBlock* block = nullptr;  // the disk's block; null when there is none
  // Without a block, what the requests that carry IDENTIFY answer: "invalid function" (1) for a
  // disk that takes no ATA command at all (it answers the SMART version so too), "general
  // failure" (31) for one that speaks ATA but did not complete the command (aborted it).
  Status failure = kErrorInvalidFunction;
};

// Whether `control_code` is one of the requests AnswerIdentifyRequest answers: on a disk
// ("\\.\PhysicalDriveN") SMART_GET_VERSION and SMART_RCV_DRIVE_DATA, on its SCSI port
// ("\\.\ScsiN:", `through_miniport`) every request, IOCTL_SCSI_MINIPORT being the one it takes.
bool IsIdentifyRequest(bool through_miniport, std::uint32_t control_code);

// A disk's answer, as its storage driver gives it, to one of those requests: the SMART version
// (disk `disk_number` present, not ATAPI), the SENDCMDOUTPARAMS around the IDENTIFY block, or the
// SCSI miniport's IDENTIFY for target 0 of the port (target 1 is "not connected", 1167). A disk
// aborts any other command (IDENTIFY PACKET DEVICE: 31); a reply that does not fit is 122.
Status AnswerIdentifyRequest(const AtaIdentify& identify, std::uint32_t disk_number, bool through_miniport,
                             std::uint32_t control_code, const std::uint8_t* input, std::uint32_t input_size,
                             std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned);

}  // namespace vtx::platform::portable
