// The Linux port's IDENTIFY DEVICE: the ATA PASS-THROUGH (16) command it sends, the SMART and SCSI
// miniport answers it builds from the disk's block, and what each failure of the kernel or the
// disk comes to for the readers of the fingerprint and in words. The replies are canned, as the
// kernel gives them for a SATA disk, a SCSI disk, a virtio disk and a process without rights; the
// kernel's own pass-through is tried on device files that are not the disk.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fingerprint/fingerprint_computation.h"
#include "platform/backends.h"
#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/emulated/format/identify_text.h"
#include "platform/files_port.h"
#include "platform/posix/ata_pass_through.h"
#include "platform/posix/disk_identify.h"
#include "platform/posix/posix_hardware.h"
#include "sysfs_trees.h"
#include "temp_folder.h"

namespace vtx::platform::posix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Step = PassThroughReply::Step;

// ATA PASS-THROUGH (16), PIO data in, one 512-byte block counted in the sector count, IDENTIFY
// DEVICE (0xEC), every other register 0: what hdparm -I sends.
const Bytes kIdentifyCommand{0x85, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00};

// A whole IDENTIFY block laid out as a 1 TB SATA hard disk reports it (model, firmware, serial
// "WD-WCC4N7ABCDEF" right-aligned, capacities, feature words, checksum), as hdparm --Istdout
// prints it.
IdentifyBlock SataIdentifyBlock() {
  std::ifstream in(fs::path(GAMIFICATION_PLATFORM_FIXTURES) / "identify_sata_disk.txt", std::ios::binary);
  const Bytes text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  emulated::format::IdentifyTextError error;
  const auto block = emulated::format::ParseIdentifyText(text, error);
  EXPECT_TRUE(block) << error.reason;
  return block.value_or(IdentifyBlock{});
}

// Answers every command with one reply and, for a reply that got through, the bytes `data`.
class CannedPassThrough final : public DiskPassThrough {
 public:
  struct Sent {
    std::string disk, numbers;
    Bytes command;
    std::size_t capacity;
  };
  explicit CannedPassThrough(PassThroughReply reply, Bytes data = {})
      : reply_(std::move(reply)), data_(std::move(data)) {}
  PassThroughReply SendDataIn(const fs::path&, const std::string& disk, const std::string& numbers,
                              std::span<const std::uint8_t> command, std::span<std::uint8_t> data) override {
    sent.push_back({disk, numbers, Bytes(command.begin(), command.end()), data.size()});
    std::copy_n(data_.begin(), std::min(data_.size(), data.size()), data.begin());
    return reply_;
  }
  std::vector<Sent> sent;

 private:
  PassThroughReply reply_;
  Bytes data_;
};

PassThroughReply Answered(std::uint32_t received) {
  PassThroughReply reply;
  reply.step = Step::kDone;
  reply.received = received;
  return reply;
}

PassThroughReply Sensed(Bytes sense) {
  PassThroughReply reply = Answered(0);
  reply.status = 0x02;         // check condition
  reply.driver_status = 0x08;  // sense data came
  reply.sense = std::move(sense);
  return reply;
}

PassThroughReply FailedAt(Step step, int error) {
  PassThroughReply reply;
  reply.step = step;
  reply.error = error;
  return reply;
}

using Statuses = std::array<Status, 4>;

TEST(DiskIdentify, AnswersTheSmartAndMiniportReadersFromTheDisksBlock) {
  const test::TempFolder root("sysfs");
  test::SataTree(root.path(), test::Page80("     WD-WCC4N7ABCDEF"));
  const IdentifyBlock block = SataIdentifyBlock();
  CannedPassThrough disk(Answered(512), Bytes(block.begin(), block.end()));
  PosixDevices devices(root.path(), disk);
  {
    const ScopedBackends scope({.devices = &devices});
    const fingerprint::FingerprintComputation c = fingerprint::ComputeHardwareFingerprint();
    EXPECT_EQ(c.reader_status, (Statuses{0, 0, 0, 0}));
    EXPECT_EQ(c.reader_texts,
              (std::array<std::string, 4>{"WD-WCC4N7ABCDEF", "WD-WCC4N7ABCDEF", "WD-WCC4N7ABCDEF", "WD-WCC4N7ABCDEF"}));
    EXPECT_EQ(c.disk_serial, "WD-WCC4N7ABCDEF");
  }
  // One IDENTIFY for each open with rights: the two SMART readers' and the SCSI port's.
  ASSERT_EQ(disk.sent.size(), 3u);
  for (const CannedPassThrough::Sent& sent : disk.sent) {
    EXPECT_EQ(sent.disk, "sda");
    EXPECT_EQ(sent.numbers, "8:0");
    EXPECT_EQ(sent.command, kIdentifyCommand);
    EXPECT_EQ(sent.capacity, 512u);
  }

  // The SMART reply: cBufferSize 512, a zero driver status, then the block as the disk sent it.
  DeviceHandle handle = nullptr;
  ASSERT_EQ(devices.CreateFileW(u"\\\\.\\PhysicalDrive0", kGenericRead | kGenericWrite, 0, kOpenExisting, 0, handle),
            kErrorSuccess);
  Bytes request(kSendCmdInSize), reply(kSendCmdOutSize, 0xCC);
  request[kSendCmdInCommand] = kAtaIdentifyDevice;
  std::uint32_t returned = 0;
  EXPECT_EQ(devices.DeviceIoControl(handle, kSmartRcvDriveData, request.data(), kSendCmdInSize, reply.data(),
                                    kSendCmdOutSize, returned),
            kErrorSuccess);
  EXPECT_EQ(returned, 528u);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 16), (Bytes{0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(reply.begin() + 16, reply.end()), Bytes(block.begin(), block.end()));
  // A handle opened without rights sends nothing and is refused the IDENTIFY requests.
  DeviceHandle plain = nullptr;
  ASSERT_EQ(devices.CreateFileW(u"\\\\.\\PhysicalDrive0", 0, 0, kOpenExisting, 0, plain), kErrorSuccess);
  EXPECT_EQ(devices.DeviceIoControl(plain, kSmartRcvDriveData, request.data(), kSendCmdInSize, reply.data(),
                                    kSendCmdOutSize, returned),
            kErrorAccessDenied);
  EXPECT_EQ(disk.sent.size(), 4u);
  EXPECT_EQ(devices.CloseHandle(handle), kErrorSuccess);
  EXPECT_EQ(devices.CloseHandle(plain), kErrorSuccess);
}

// Each way the block cannot be had, with what the readers then answer (the storage query, which
// opens without rights, is untouched; the SCSI miniport reader's last answer is its target 1's,
// which is never connected), what the SMART version request answers on the disk opened with
// rights (or what that open answers), and what --explain is told. {dev} stands for the device
// file.
TEST(DiskIdentify, SaysWhyThereIsNoBlockAndAnswersTheReadersAsWindowsWould) {
  struct Case {
    const char* what;
    void (*tree)(const fs::path&, std::string_view);
    std::string attribute;
    const char* device;
    PassThroughReply reply;
    Statuses statuses;
    Status version;
    const char* why;
  };
  const std::string sata_page = test::Page80("     WD-WCC4N7ABCDEF");
  const Case cases[] = {
      {"a SCSI disk refuses the ATA command (fixed-format sense)", test::SataTree, sata_page, "sda",
       Sensed({0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x20, 0x00, 0, 0, 0, 0}), Statuses{0, 1, 1, 1167}, 1,
       "{dev} refuses ATA PASS-THROUGH (sense key 0x05, ASC 0x20, ASCQ 0x00): not an ATA disk"},
      {"the disk aborts IDENTIFY (descriptor sense with the ATA status)", test::SataTree, sata_page, "sda",
       Sensed({0x72, 0x0B, 0x00, 0x00, 0, 0, 0, 0x0E, 0x09, 0x0C, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x51}),
       Statuses{0, 31, 31, 1167}, 0,
       "the disk {dev} aborted IDENTIFY DEVICE (sense key 0x0B, ASC 0x00, ASCQ 0x00, ATA status 0x51, error 0x04)"},
      {"pass-through information whose ATA status has its error bit", test::SataTree, sata_page, "sda",
       Sensed({0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 0x0E, 0x09, 0x0C, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x51}),
       Statuses{0, 31, 31, 1167}, 0,
       "the disk {dev} aborted IDENTIFY DEVICE (sense key 0x01, ASC 0x00, ASCQ 0x1D, ATA status 0x51, error 0x04)"},
      {"no read access to the device file", test::SataTree, sata_page, "sda", FailedAt(Step::kOpen, EACCES),
       Statuses{0, 5, 5, 5}, 5, "needs read access to {dev}, which root and the disk group have"},
      {"the device file kept from the process", test::SataTree, sata_page, "sda", FailedAt(Step::kOpen, EPERM),
       Statuses{0, 5, 5, 5}, 5,
       "opening {dev} is not permitted: the system keeps the disk from this process, as a container's device rules "
       "do"},
      {"the pass-through refused without CAP_SYS_RAWIO", test::SataTree, sata_page, "sda", FailedAt(Step::kSend, EPERM),
       Statuses{0, 5, 5, 5}, 5,
       "the kernel passes ATA commands to {dev} only for a process with CAP_SYS_RAWIO, which root has"},
      {"a virtio disk has no SG_IO", test::VirtioTree, "vd-serial-7", "vda", FailedAt(Step::kSend, ENOTTY),
       Statuses{0, 1, 1, 1167}, 1,
       "{dev} takes no SCSI pass-through (SG_IO: Inappropriate ioctl for device): not an ATA disk (NVMe and virtio "
       "disks are none)"},
      {"half a block", test::SataTree, sata_page, "sda", Answered(256), Statuses{0, 31, 31, 1167}, 0,
       "the disk {dev} sent 256 of the 512 bytes of its IDENTIFY block"},
      {"the host adapter timed out", test::SataTree, sata_page, "sda",
       [] {
         PassThroughReply reply = Answered(0);
         reply.host_status = 0x03;
         return reply;
       }(),
       Statuses{0, 31, 31, 1167}, 0, "IDENTIFY DEVICE to {dev} failed (host status 0x03, driver status 0x00)"},
  };
  for (const Case& c : cases) {
    const test::TempFolder root("sysfs");
    c.tree(root.path(), c.attribute);
    CannedPassThrough disk(c.reply, Bytes(512, 0x41));
    PosixDevices devices(root.path(), disk);
    {
      const ScopedBackends scope({.devices = &devices});
      const fingerprint::FingerprintComputation computed = fingerprint::ComputeHardwareFingerprint();
      EXPECT_EQ(computed.reader_status, c.statuses) << c.what;
      EXPECT_EQ(computed.disk_serial, c.tree == test::VirtioTree ? "vd-serial-7" : "WD-WCC4N7ABCDEF") << c.what;
    }
    DeviceHandle handle = nullptr;
    Status version =
        devices.CreateFileW(u"\\\\.\\PhysicalDrive0", kGenericRead | kGenericWrite, 0, kOpenExisting, 0, handle);
    if (version == kErrorSuccess) {
      Bytes answer(kGetVersionSize);
      std::uint32_t returned = 0;
      version = devices.DeviceIoControl(handle, kSmartGetVersion, nullptr, 0, answer.data(), kGetVersionSize, returned);
      EXPECT_EQ(devices.CloseHandle(handle), kErrorSuccess);
    }
    EXPECT_EQ(version, c.version) << c.what;
    const DiskIdentify identify = ReadDiskIdentify(root.path(), ReadSystemDiskSerial(root.path()), disk);
    std::string why = c.why;
    why.replace(why.find("{dev}"), 5, (root.path() / "dev" / c.device).string());
    EXPECT_FALSE(identify.block) << c.what;
    EXPECT_EQ(identify.why, why) << c.what;
  }
}

// The kernel's pass-through opens nothing but the disk's block device: no link, no other file.
TEST(DiskIdentify, TheKernelsPassThroughOpensOnlyTheDisksBlockDevice) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& dev);
    const char* why;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "{dev}: No such file or directory"},
      {"a plain file", [](const fs::path& dev) { test::Write(dev / "sda", ""); }, "{dev} is no block device"},
      {"a link to a plain file",
       [](const fs::path& dev) {
         test::Write(dev / "disk", "");
         fs::create_symlink("disk", dev / "sda");
       },
       "{dev} is a symbolic link, which is not followed"},
      {"below a linked folder",
       [](const fs::path& dev) {
         test::Write(dev.parent_path() / "elsewhere/sda", "");
         fs::remove_all(dev);
         fs::create_directory_symlink("elsewhere", dev);
       },
       "{dev} is a symbolic link, which is not followed"},
  };
  for (const Case& c : cases) {
    const test::TempFolder root("sysfs");
    test::SataTree(root.path(), test::Page80("WD-WCC4N7ABCDEF"));
    fs::create_directories(root.path() / "dev");
    c.make(root.path() / "dev");
    const DiskIdentify identify = ReadDiskIdentify(root.path(), ReadSystemDiskSerial(root.path()), KernelPassThrough());
    std::string why = c.why;
    why.replace(why.find("{dev}"), 5, (root.path() / "dev/sda").string());
    EXPECT_EQ(identify.open_status, kErrorFileNotFound) << c.what;
    EXPECT_EQ(identify.why, why) << c.what;
  }
}

// A disk whose device number sysfs does not give is not opened by name alone.
TEST(DiskIdentify, OpensNoDeviceFileWithoutTheDisksNumber) {
  const test::TempFolder root("sysfs");
  test::SataTree(root.path(), test::Page80("WD-WCC4N7ABCDEF"));
  SystemDiskSerial disk = ReadSystemDiskSerial(root.path());
  EXPECT_EQ(disk.numbers, "8:0");
  disk.numbers.clear();
  CannedPassThrough never(Answered(512));
  const DiskIdentify identify = ReadDiskIdentify(root.path(), disk, never);
  EXPECT_EQ(identify.open_status, kErrorFileNotFound);
  EXPECT_EQ(identify.why, "sysfs gives no device number of the disk sda, so no device file is taken for it");
  EXPECT_TRUE(never.sent.empty());
}

}  // namespace
}  // namespace vtx::platform::posix
