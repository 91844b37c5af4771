#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/error_codes.h"

namespace vtx::platform::posix {

// The disk that holds the root file system, and its serial number as `lsblk -dno SERIAL` reports
// it, from the kernel's sysfs.
struct SystemDiskSerial {
  std::string disk;                   // "nvme0n1", "sda", "vda"; empty when none was found
  std::string numbers;                // the disk's device number, "8:0", as its `dev` gives it
  std::uint32_t bus_type = 0;         // the storage descriptor's (portable/storage_descriptor.h)
  std::optional<std::string> serial;  // set when one was read
  // Why there is no serial: kErrorFileNotFound (no block device under the root file system, no
  // serial attribute), kErrorAccessDenied (an attribute this process may not read),
  // kErrorInvalidData (the disk reports an empty serial).
  Status status = kErrorSuccess;
  std::string why;  // the same for people, naming the file
};

// Reads the root file system's device from `root`/proc/self/mountinfo and the disk and its
// serial below `root`/sys: the serial is the disk's `device/serial` (an NVMe controller's, some
// SCSI disks'), its `serial` (virtio), or the SCSI unit serial number page `device/vpd_pg80`
// (SCSI and SATA disks), trimmed, with blanks inside it made '_' as udev makes them. `root` is
// "/" on a running system; tests give a folder holding copies of real sysfs listings.
SystemDiskSerial ReadSystemDiskSerial(const std::filesystem::path& root);

}  // namespace vtx::platform::posix
