#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/device_layouts.h"
#include "platform/error_codes.h"
#include "platform/posix/ata_pass_through.h"
#include "platform/posix/sysfs_disk.h"

namespace vtx::platform::posix {

// The system disk's ATA IDENTIFY block, or why there is none in the terms a Windows reader of it
// meets: the disk opened for reading and writing fails (`open_status`), or it opens and the
// requests that carry IDENTIFY fail (`failure`, as portable/identify_replies.h takes it).
struct DiskIdentify {
  std::optional<IdentifyBlock> block;
  // 0; "access denied" (5) without the rights the pass-through needs; "not found" (2) when
  // /dev/DISK is missing, a link or not the disk's block device.
  Status open_status = kErrorSuccess;
  // Without a block: "invalid function" (1) for a disk that takes no ATA command (NVMe, virtio, a
  // SCSI disk), "general failure" (31) for one that aborted or did not complete the command.
  Status failure = kErrorInvalidFunction;
  std::string why;  // for people: what failed, naming the device file
};

// Sends IDENTIFY DEVICE in an ATA PASS-THROUGH (16) command (PIO data in, 512 bytes) to
// /dev/DISK below `root` through `device`.
DiskIdentify ReadDiskIdentify(const std::filesystem::path& root, const SystemDiskSerial& disk, DiskPassThrough& device);

}  // namespace vtx::platform::posix
