// The Linux port's system disk: the disk under the root file system and its serial, read from a
// sysfs tree given as a root folder. The trees are laid out as the kernel lays out an NVMe disk,
// a SATA disk behind libata and a virtio disk (the links as `ls -l /sys/dev/block` shows them),
// and the serials are what `lsblk -dno SERIAL` reports for such disks.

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
#include "temp_folder.h"
#include "test_files.h"

namespace vtx::platform::posix {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  test::WriteTestFile(file.parent_path(), file.filename().string(), bytes);
}

void Link(const fs::path& link, const fs::path& target) {
  fs::create_directories(link.parent_path());
  fs::create_directory_symlink(target, link);
}

std::string Mountinfo(std::string_view numbers, std::string_view type, std::string_view source) {
  return "22 27 0:20 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
         "29 1 " +
         std::string(numbers) + " / / rw,relatime shared:1 - " + std::string(type) + " " + std::string(source) +
         " rw,errors=remount-ro\n"
         "30 29 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8012345k\n";
}

// An NVMe disk: the partition's folder in the namespace's, whose `device` is the controller.
void NvmeTree(const fs::path& root, std::string_view serial) {
  Write(root / "proc/self/mountinfo", Mountinfo("259:2", "ext4", "/dev/nvme0n1p2"));
  const fs::path controller = root / "sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0";
  Write(controller / "nvme0n1/nvme0n1p2/partition", "2\n");
  Write(controller / "nvme0n1/nvme0n1p2/dev", "259:2\n");
  Write(controller / "model", "Samsung SSD 970 EVO Plus 1TB            \n");
  Write(controller / "serial", serial);
  Link(controller / "nvme0n1/device", "../../nvme0");
  Link(root / "sys/dev/block/259:2", "../../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p2");
}

// A SATA disk behind libata: the SCSI device's unit serial number page (0x80) holds the ATA
// serial; there is no `serial` attribute.
void SataTree(const fs::path& root, std::string_view page) {
  Write(root / "proc/self/mountinfo", Mountinfo("8:2", "ext4", "/dev/sda2"));
  const fs::path scsi = root / "sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
  Write(scsi / "block/sda/sda2/partition", "2\n");
  Write(scsi / "vendor", "ATA     \n");
  Write(scsi / "vpd_pg80", page);
  Link(scsi / "block/sda/device", "../../../0:0:0:0");
  Link(root / "sys/dev/block/8:2",
       "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2");
}

// A virtio disk: its `serial` is what the host set, empty when it set none.
void VirtioTree(const fs::path& root, std::string_view serial) {
  Write(root / "proc/self/mountinfo", Mountinfo("252:1", "ext4", "/dev/vda1"));
  const fs::path disk = root / "sys/devices/pci0000:00/0000:00:04.0/virtio1/block/vda";
  Write(disk / "vda1/partition", "1\n");
  Write(disk / "serial", serial);
  Link(disk / "device", "../../../virtio1");
  Link(root / "sys/dev/block/252:1", "../../devices/pci0000:00/0000:00:04.0/virtio1/block/vda/vda1");
}

std::string Page80(std::string_view serial) {
  std::string page{'\0', '\x80', '\0', static_cast<char>(serial.size())};
  return page + std::string(serial);
}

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
// without rights, gets the serial; the readers that open for reading and writing get no SMART
// answer, and there is no SCSI port.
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
  EXPECT_EQ(c.reader_status[3], kErrorFileNotFound) << "no SCSI port";
  EXPECT_EQ(c.disk_serial, "S4EWNX0R123456A");
  EXPECT_TRUE(c.disk_input);
}

// This machine's own disk, when it has one with a serial, against lsblk.
TEST(SysfsDisk, AgreesWithLsblkOnThisMachine) {
  const SystemDiskSerial disk = ReadSystemDiskSerial("/");
  if (!disk.serial) GTEST_SKIP() << "no serial here: " << disk.why;
  const std::string command = "lsblk -dno SERIAL /dev/" + disk.disk + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) GTEST_SKIP() << "no lsblk";
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  if (::pclose(pipe) != 0 || !got) GTEST_SKIP() << "lsblk gave no answer";
  std::string serial(line);
  while (!serial.empty() && (serial.back() == '\n' || serial.back() == ' ')) serial.pop_back();
  // Without a udev database (a container) lsblk reads only device/serial, and reports no serial
  // for a virtio disk whose host set one.
  if (serial.empty()) GTEST_SKIP() << "lsblk reports no serial for " << disk.disk << " (no udev database?)";
  EXPECT_EQ(*disk.serial, serial);
}

}  // namespace
}  // namespace vtx::platform::posix
