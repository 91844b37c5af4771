#include "platform/posix/disk_identify.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/device_control_codes.h"

namespace vtx::platform::posix {
namespace {

// ATA PASS-THROUGH (16): the operation code; byte 1 the protocol (PIO data in) shifted past the
// EXTEND bit; byte 2 the transfer's direction (from the device), its unit (blocks) and where its
// length stands (the sector count); the sector count's low byte at 6, the command at 14.
constexpr std::uint8_t kAtaPassThrough16 = 0x85;
constexpr std::uint8_t kProtocolPioDataIn = 4 << 1;
constexpr std::uint8_t kTransferFromDevice = 0x08, kTransferInBlocks = 0x04, kLengthInSectorCount = 0x02;
constexpr std::size_t kCommandSize = 16;
constexpr std::size_t kSectorCountLow = 6, kAtaCommand = 14;

// SCSI status and sense keys.
constexpr std::uint8_t kStatusGood = 0x00, kStatusCheckCondition = 0x02;
constexpr std::uint16_t kDriverSense = 0x08;  // the driver status bit that says sense data came
constexpr std::uint8_t kSenseNoSense = 0x0, kSenseRecoveredError = 0x1, kSenseIllegalRequest = 0x5,
                       kSenseAbortedCommand = 0xB;
// Sense data: fixed format (response codes 0x70, 0x71) has the key at 2 and ASC, ASCQ at 12 and
// 13; descriptor format (0x72, 0x73) the key at 1, ASC, ASCQ at 2 and 3, descriptors from 8.
constexpr std::size_t kDescriptorsStart = 8;
// The ATA status return descriptor: code 0x09, the error register at 3, the status at 13.
constexpr std::uint8_t kAtaStatusDescriptor = 0x09;
constexpr std::size_t kAtaDescriptorError = 3, kAtaDescriptorStatus = 13;
constexpr std::uint8_t kAtaStatusError = 0x01;

struct Sense {
  std::uint8_t key = 0, asc = 0, ascq = 0;
  std::optional<std::uint8_t> ata_status, ata_error;
};

std::uint8_t At(const std::vector<std::uint8_t>& bytes, std::size_t at) { return at < bytes.size() ? bytes[at] : 0; }

Sense ParseSense(const std::vector<std::uint8_t>& bytes) {
  Sense sense;
  const std::uint8_t response = At(bytes, 0) & 0x7F;
  if (response == 0x70 || response == 0x71) {
    sense.key = At(bytes, 2) & 0x0F;
    sense.asc = At(bytes, 12);
    sense.ascq = At(bytes, 13);
  } else if (response == 0x72 || response == 0x73) {
    sense.key = At(bytes, 1) & 0x0F;
    sense.asc = At(bytes, 2);
    sense.ascq = At(bytes, 3);
    const std::size_t end = std::min<std::size_t>(bytes.size(), kDescriptorsStart + At(bytes, 7));
    for (std::size_t at = kDescriptorsStart; at + 1 < end; at += 2u + bytes[at + 1]) {
      if (bytes[at] != kAtaStatusDescriptor || at + kAtaDescriptorStatus >= end) continue;
      sense.ata_error = bytes[at + kAtaDescriptorError];
      sense.ata_status = bytes[at + kAtaDescriptorStatus];
    }
  }
  return sense;
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFFFu);
  return text;
}

std::string SenseText(const Sense& sense) {
  std::string text = "sense key " + Hex(sense.key) + ", ASC " + Hex(sense.asc) + ", ASCQ " + Hex(sense.ascq);
  if (sense.ata_status) text += ", ATA status " + Hex(*sense.ata_status) + ", error " + Hex(*sense.ata_error);
  return text;
}

DiskIdentify Refused(Status open_status, std::string why) {
  DiskIdentify identify;
  identify.open_status = open_status;
  identify.why = std::move(why);
  return identify;
}

DiskIdentify Failed(Status failure, std::string why) {
  DiskIdentify identify;
  identify.failure = failure;
  identify.why = std::move(why);
  return identify;
}

std::string Message(int error) { return std::generic_category().message(error); }

// The device file did not open, or is not the disk's.
DiskIdentify NotOpened(const PassThroughReply& reply, const std::string& file, const std::string& numbers) {
  if (reply.error == EACCES)
    return Refused(kErrorAccessDenied, "needs read access to " + file + ", which root and the disk group have");
  if (reply.error == EPERM)
    return Refused(kErrorAccessDenied, "opening " + file +
                                           " is not permitted: the system keeps the disk from this process, as a "
                                           "container's device rules do");
  if (reply.step == PassThroughReply::Step::kCheck && reply.error == ENOTBLK)
    return Refused(kErrorFileNotFound, file + " is no block device");
  if (reply.step == PassThroughReply::Step::kCheck && reply.error == ENXIO)
    return Refused(kErrorFileNotFound, file + " is not the disk's device " + numbers);
  if (reply.error == ELOOP) return Refused(kErrorFileNotFound, file + " is a symbolic link, which is not followed");
  return Refused(kErrorFileNotFound, file + ": " + Message(reply.error));
}

// SG_IO itself failed.
DiskIdentify NotSent(const PassThroughReply& reply, const std::string& file) {
  if (reply.error == EACCES || reply.error == EPERM)
    return Refused(kErrorAccessDenied, "the kernel passes ATA commands to " + file +
                                           " only for a process with CAP_SYS_RAWIO, which root has");
  if (reply.error == ENOTTY || reply.error == EINVAL || reply.error == EOPNOTSUPP || reply.error == ENOSYS)
    return Failed(kErrorInvalidFunction, file + " takes no SCSI pass-through (SG_IO: " + Message(reply.error) +
                                             "): not an ATA disk (NVMe and virtio disks are none)");
  return Failed(kErrorGenFailure, "SG_IO to " + file + " failed: " + Message(reply.error));
}

// The device answered; nothing when it sent the whole block.
std::optional<DiskIdentify> Unanswered(const PassThroughReply& reply, const std::string& file) {
  const bool sensed =
      !reply.sense.empty() && (reply.status == kStatusCheckCondition || (reply.driver_status & kDriverSense) != 0);
  if (sensed) {
    const Sense sense = ParseSense(reply.sense);
    const bool ata_error = sense.ata_status && (*sense.ata_status & kAtaStatusError) != 0;
    if (sense.key == kSenseIllegalRequest)
      return Failed(kErrorInvalidFunction,
                    file + " refuses ATA PASS-THROUGH (" + SenseText(sense) + "): not an ATA disk");
    if (sense.key == kSenseAbortedCommand || ata_error)
      return Failed(kErrorGenFailure, "the disk " + file + " aborted IDENTIFY DEVICE (" + SenseText(sense) + ")");
    if (sense.key != kSenseNoSense && sense.key != kSenseRecoveredError)
      return Failed(kErrorGenFailure, "IDENTIFY DEVICE to " + file + " failed (" + SenseText(sense) + ")");
  } else if (reply.status != kStatusGood) {
    return Failed(kErrorGenFailure, "IDENTIFY DEVICE to " + file + " failed with SCSI status " + Hex(reply.status));
  }
  if (reply.host_status != 0 || (reply.driver_status & ~kDriverSense) != 0)
    return Failed(kErrorGenFailure, "IDENTIFY DEVICE to " + file + " failed (host status " + Hex(reply.host_status) +
                                        ", driver status " + Hex(reply.driver_status) + ")");
  if (reply.received != kIdentifyBlockSize)
    return Failed(kErrorGenFailure, "the disk " + file + " sent " + std::to_string(reply.received) +
                                        " of the 512 bytes of its IDENTIFY block");
  return std::nullopt;
}

}  // namespace

DiskIdentify ReadDiskIdentify(const std::filesystem::path& root, const SystemDiskSerial& disk,
                              DiskPassThrough& device) {
  const std::string file = (root / "dev" / disk.disk).string();
  if (disk.numbers.empty())
    return Refused(kErrorFileNotFound,
                   "sysfs gives no device number of the disk " + disk.disk + ", so no device file is taken for it");
  std::array<std::uint8_t, kCommandSize> command{};
  command[0] = kAtaPassThrough16;
  command[1] = kProtocolPioDataIn;
  command[2] = kTransferFromDevice | kTransferInBlocks | kLengthInSectorCount;
  command[kSectorCountLow] = 1;
  command[kAtaCommand] = kAtaIdentifyDevice;
  IdentifyBlock block{};
  const PassThroughReply reply = device.SendDataIn(root, disk.disk, disk.numbers, command, block);
  switch (reply.step) {
    case PassThroughReply::Step::kOpen:
    case PassThroughReply::Step::kCheck: return NotOpened(reply, file, disk.numbers);
    case PassThroughReply::Step::kSend: return NotSent(reply, file);
    case PassThroughReply::Step::kDone: break;
  }
  if (std::optional<DiskIdentify> failed = Unanswered(reply, file)) return std::move(*failed);
  DiskIdentify identify;
  identify.block = block;
  return identify;
}

}  // namespace vtx::platform::posix
