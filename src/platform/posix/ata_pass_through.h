#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vtx::platform::posix {

// How far a SCSI command sent to a disk's device file got, and what the kernel gave back.
struct PassThroughReply {
  enum class Step {
    kOpen,   // the device file did not open (`error`: ENOENT, EACCES, ELOOP for a link, ...)
    kCheck,  // it opened but is not the disk's block device (`error`: ENOTBLK, or ENXIO for a
             // block device of another number)
    kSend,   // SG_IO failed (`error`: ENOTTY or EINVAL for a device without it, EPERM, ...)
    kDone,   // the device answered: the fields below
  };
  Step step = Step::kOpen;
  int error = 0;
  std::uint8_t status = 0;          // SCSI status: 0 good, 2 check condition
  std::uint16_t host_status = 0;    // the host adapter's, 0 when it had no trouble
  std::uint16_t driver_status = 0;  // the driver's; 0x08 says that sense data came
  std::vector<std::uint8_t> sense;  // what the device wrote of its sense data
  std::uint32_t received = 0;       // data bytes the device sent
};

// Sends one SCSI command with data coming from the device to the block device /dev/`disk` below
// `root`, whose device number sysfs gives as `numbers` ("8:0"). The system's is
// KernelPassThrough(); tests give canned replies.
class DiskPassThrough {
 public:
  virtual ~DiskPassThrough() = default;
  virtual PassThroughReply SendDataIn(const std::filesystem::path& root, const std::string& disk,
                                      const std::string& numbers, std::span<const std::uint8_t> command,
                                      std::span<std::uint8_t> data) = 0;
};

// The kernel's SG_IO, as hdparm sends it: the device file is opened for reading only and without
// blocking, through no symbolic link below `root` (/dev/sda is the disk or nothing), and must be
// a block device of the disk's number; it is closed again after the one command.
DiskPassThrough& KernelPassThrough();

}  // namespace vtx::platform::posix
