#include "platform/posix/ata_pass_through.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/posix/open_beneath.h"
#include "platform/posix/owned_descriptor.h"

namespace vtx::platform::posix {
namespace {

// A disk answers IDENTIFY at once; a sleeping one spins up first.
constexpr unsigned kTimeoutMilliseconds = 15000;
// Fixed-format sense data is 18 bytes, descriptor format with an ATA status descriptor 22.
constexpr std::size_t kSenseCapacity = 64;
constexpr std::size_t kLongestCommand = 16;

// The disk's device file, opened as hdparm opens it, or nothing with `reply` saying why.
OwnedDescriptor OpenDisk(const std::filesystem::path& root, const std::string& disk, const std::string& numbers,
                         PassThroughReply& reply) {
  const BeneathOpen opened =
      OpenBeneath(root.string(), (root / "dev" / disk).string(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (opened.descriptor < 0) {
    reply.step = PassThroughReply::Step::kOpen;
    reply.error = opened.link ? ELOOP : opened.error;
    return OwnedDescriptor();
  }
  OwnedDescriptor device(opened.descriptor);
  reply.step = PassThroughReply::Step::kCheck;
  struct stat status {};
  if (::fstat(device.get(), &status) != 0) {
    reply.error = errno;
  } else if (!S_ISBLK(status.st_mode)) {
    reply.error = ENOTBLK;
  } else if (std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev)) != numbers) {
    reply.error = ENXIO;
  } else {
    return device;
  }
  return OwnedDescriptor();
}

class Kernel final : public DiskPassThrough {
 public:
  PassThroughReply SendDataIn(const std::filesystem::path& root, const std::string& disk, const std::string& numbers,
                              std::span<const std::uint8_t> command, std::span<std::uint8_t> data) override {
    PassThroughReply reply;
    const OwnedDescriptor device = OpenDisk(root, disk, numbers, reply);
    if (!device) return reply;
    reply.step = PassThroughReply::Step::kSend;
    std::array<std::uint8_t, kLongestCommand> cdb{};
    if (command.size() > cdb.size()) {
      reply.error = EINVAL;
      return reply;
    }
    std::copy(command.begin(), command.end(), cdb.begin());
    std::array<std::uint8_t, kSenseCapacity> sense{};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.cmd_len = static_cast<unsigned char>(command.size());
    io.mx_sb_len = static_cast<unsigned char>(sense.size());
    io.dxfer_len = static_cast<unsigned>(data.size());
    io.dxferp = data.data();
    io.cmdp = cdb.data();
    io.sbp = sense.data();
    io.timeout = kTimeoutMilliseconds;
    int result = 0;
    do {
      result = ::ioctl(device.get(), SG_IO, &io);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
      reply.error = errno;
      return reply;
    }
    reply.step = PassThroughReply::Step::kDone;
    reply.status = io.status;
    reply.host_status = io.host_status;
    reply.driver_status = io.driver_status;
    reply.sense.assign(sense.begin(), sense.begin() + std::min<std::size_t>(io.sb_len_wr, sense.size()));
    const int unsent = std::clamp(io.resid, 0, static_cast<int>(data.size()));
    reply.received = static_cast<std::uint32_t>(data.size() - static_cast<std::size_t>(unsent));
    return reply;
  }
};

}  // namespace

DiskPassThrough& KernelPassThrough() {
  static Kernel kernel;
  return kernel;
}

}  // namespace vtx::platform::posix
