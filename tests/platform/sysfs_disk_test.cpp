// The Linux port's system disk: the disk under the root file system and its serial, read from a
// sysfs tree given as a root folder. The trees are laid out as the kernel lays out an NVMe disk,
// a SATA disk behind libata and a virtio disk (the links as `ls -l /sys/dev/block` shows them),
// and the serials are what `lsblk -dno SERIAL` reports for such disks.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fingerprint/fingerprint_computation.h"
#include "platform/backends.h"
#include "platform/posix/posix_hardware.h"
#include "platform/posix/sysfs_disk.h"
#include "platform/portable/storage_descriptor.h"
#include "sysfs_trees.h"
#include "temp_folder.h"

namespace vtx::platform::posix {
namespace {

namespace fs = std::filesystem;
using test::Mountinfo;
using test::NvmeTree;
using test::Page80;
using test::SataTree;
using test::VirtioTree;
using test::Write;

TEST(SysfsDisk, FindsTheRootDiskAndItsSerialAsLsblkReportsIt) {
  struct Case {
    const char* what;
    void (*make)(const fs::path&, std::string_view);
    std::string attribute;
    const char* disk;
    std::uint32_t bus_type;
    const char* serial;  // null: none
    Status status;
  };
  const Case cases[] = {
      {"NVMe, serial padded with blanks", NvmeTree, "S4EWNX0R123456A     \n", "nvme0n1", platform::kBusTypeNvme,
       "S4EWNX0R123456A", 0},
      {"SATA, page 0x80 right-aligned", SataTree, Page80("     WD-WCC4N7ABCDEF"), "sda", platform::kBusTypeSata,
       "WD-WCC4N7ABCDEF", 0},
      {"SATA, a blank inside the serial", SataTree, Page80("Z1D 5K2QX           "), "sda", platform::kBusTypeSata,
       "Z1D_5K2QX", 0},
      {"SATA, a page of another code", SataTree,
       "\0\x83\0\x04"
       "abcd",
       "sda", platform::kBusTypeSata, nullptr, kErrorFileNotFound},
      {"virtio with a serial", VirtioTree, "vd-serial-7", "vda", platform::kBusTypeUnknown, "vd-serial-7", 0},
      {"virtio without a serial", VirtioTree, "", "vda", platform::kBusTypeUnknown, nullptr, kErrorInvalidData},
  };
  for (const Case& c : cases) {
    const test::TempFolder root("sysfs");
    c.make(root.path(), c.attribute);
    const SystemDiskSerial disk = ReadSystemDiskSerial(root.path());
    EXPECT_EQ(disk.disk, c.disk) << c.what;
    EXPECT_EQ(disk.bus_type, c.bus_type) << c.what;
    EXPECT_EQ(disk.serial.value_or("(none)"), c.serial ? c.serial : "(none)") << c.what;
    EXPECT_EQ(disk.status, c.status) << c.what << ": " << disk.why;
    EXPECT_EQ(disk.why.empty(), c.serial != nullptr) << c.what;
  }
}

TEST(SysfsDisk, SaysWhyThereIsNoDisk) {
  {
    const test::TempFolder root("sysfs");
    Write(root.path() / "proc/self/mountinfo", Mountinfo("0:52", "overlay", "overlay"));
    const SystemDiskSerial disk = ReadSystemDiskSerial(root.path());
    EXPECT_EQ(disk.disk, "");
    EXPECT_EQ(disk.status, kErrorFileNotFound);
    EXPECT_EQ(disk.why, "the root file system (overlay, device 0:52) lies on no block device");
  }
  {
    const test::TempFolder root("sysfs");
    Write(root.path() / "proc/self/mountinfo", Mountinfo("8:2", "ext4", "/dev/sda2"));
    const SystemDiskSerial disk = ReadSystemDiskSerial(root.path());
    EXPECT_EQ(disk.status, kErrorFileNotFound);
    EXPECT_NE(disk.why.find("device 8:2 is not in"), std::string::npos) << disk.why;
  }
  {
    const test::TempFolder root("sysfs");
    const SystemDiskSerial disk = ReadSystemDiskSerial(root.path());
    EXPECT_EQ(disk.status, kErrorFileNotFound);
    EXPECT_NE(disk.why.find("mountinfo"), std::string::npos) << disk.why;
  }
}

// The four readers of the fingerprint ask the port as they ask Windows: the storage query, opened
// without rights, gets the serial; the readers that open for reading and writing find in place
// of the disk's block device a plain file, which is not sent to ("not found").
TEST(SysfsDisk, AnswersTheDiskReadersThroughTheStorageQuery) {
  const test::TempFolder root("sysfs");
  NvmeTree(root.path(), "S4EWNX0R123456A     \n");
  Write(root.path() / "dev/nvme0n1", "");
  PosixDevices devices(root.path());
  const ScopedBackends scope({.devices = &devices});
  const fingerprint::FingerprintComputation c = fingerprint::ComputeHardwareFingerprint();
  EXPECT_EQ(c.disk_number, 0u);
  EXPECT_EQ(c.reader_status[0], kErrorSuccess);
  EXPECT_EQ(c.reader_texts[0], "S4EWNX0R123456A");
  EXPECT_EQ(c.reader_status, (std::array<Status, 4>{0, kErrorFileNotFound, kErrorFileNotFound, kErrorFileNotFound}));
  EXPECT_EQ(c.disk_serial, "S4EWNX0R123456A");
  EXPECT_TRUE(c.disk_input);
}

// What `lsblk -dno SERIAL DEVICE` prints, trimmed, and its exit status (127: no lsblk).
std::string Lsblk(const std::string& device, int& status) {
  std::string out;
  status = -1;
  std::FILE* pipe = ::popen(("lsblk -dno SERIAL " + device + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int waited = ::pclose(pipe);
  status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// This machine's own disk against lsblk, wherever lsblk reports a serial for it.
TEST(SysfsDisk, AgreesWithLsblkOnThisMachine) {
  const SystemDiskSerial disk = ReadSystemDiskSerial("/");
  if (disk.disk.empty()) GTEST_SKIP() << "the root file system lies on no disk here: " << disk.why;
  const std::string device = "/dev/" + disk.disk;
  int status = 0;
  const std::string serial = Lsblk(device, status);
  if (status == 127) GTEST_SKIP() << "lsblk is not installed";
  if (status != 0) GTEST_SKIP() << "lsblk does not list " << device << " (exit status " << status << ")";
  // lsblk takes the serial from udev's database; without one (a container) it reads only
  // device/serial, and reports none for a SATA or virtio disk.
  if (serial.empty())
    GTEST_SKIP() << "lsblk reports no serial for " << device << " (no udev database here?); this port reads "
                 << disk.serial.value_or("none: " + disk.why);
  EXPECT_EQ(disk.serial.value_or("(none: " + disk.why + ")"), serial);
}

}  // namespace
}  // namespace vtx::platform::posix
