#pragma once

// sysfs trees below a root folder, laid out as the kernel lays out an NVMe disk, a SATA disk
// behind libata and a virtio disk (the links as `ls -l /sys/dev/block` shows them), each holding
// the root file system on its partition.

#include <filesystem>
#include <string>
#include <string_view>

#include "test_files.h"

namespace vtx::test {

namespace fs = std::filesystem;

inline void Write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  WriteTestFile(file.parent_path(), file.filename().string(), bytes);
}

inline void Link(const fs::path& link, const fs::path& target) {
  fs::create_directories(link.parent_path());
  fs::create_directory_symlink(target, link);
}

inline std::string Mountinfo(std::string_view numbers, std::string_view type, std::string_view source) {
  return "22 27 0:20 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
         "29 1 " +
         std::string(numbers) + " / / rw,relatime shared:1 - " + std::string(type) + " " + std::string(source) +
         " rw,errors=remount-ro\n"
         "30 29 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8012345k\n";
}

// An NVMe disk: the partition's folder in the namespace's, whose `device` is the controller.
inline void NvmeTree(const fs::path& root, std::string_view serial) {
  Write(root / "proc/self/mountinfo", Mountinfo("259:2", "ext4", "/dev/nvme0n1p2"));
  const fs::path controller = root / "sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0";
  Write(controller / "nvme0n1/dev", "259:0\n");
  Write(controller / "nvme0n1/nvme0n1p2/partition", "2\n");
  Write(controller / "nvme0n1/nvme0n1p2/dev", "259:2\n");
  Write(controller / "model", "Samsung SSD 970 EVO Plus 1TB            \n");
  Write(controller / "serial", serial);
  Link(controller / "nvme0n1/device", "../../nvme0");
  Link(root / "sys/dev/block/259:2", "../../devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p2");
}

// A SATA disk behind libata: the SCSI device's unit serial number page (0x80) holds the ATA
// serial; there is no `serial` attribute.
inline void SataTree(const fs::path& root, std::string_view page) {
  Write(root / "proc/self/mountinfo", Mountinfo("8:2", "ext4", "/dev/sda2"));
  const fs::path scsi = root / "sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
  Write(scsi / "block/sda/dev", "8:0\n");
  Write(scsi / "block/sda/sda2/partition", "2\n");
  Write(scsi / "vendor", "ATA     \n");
  Write(scsi / "vpd_pg80", page);
  Link(scsi / "block/sda/device", "../../../0:0:0:0");
  Link(root / "sys/dev/block/8:2",
       "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2");
}

// A virtio disk: its `serial` is what the host set, empty when it set none.
inline void VirtioTree(const fs::path& root, std::string_view serial) {
  Write(root / "proc/self/mountinfo", Mountinfo("252:1", "ext4", "/dev/vda1"));
  const fs::path disk = root / "sys/devices/pci0000:00/0000:00:04.0/virtio1/block/vda";
  Write(disk / "dev", "252:0\n");
  Write(disk / "vda1/partition", "1\n");
  Write(disk / "serial", serial);
  Link(disk / "device", "../../../virtio1");
  Link(root / "sys/dev/block/252:1", "../../devices/pci0000:00/0000:00:04.0/virtio1/block/vda/vda1");
}

inline std::string Page80(std::string_view serial) {
  std::string page{'\0', '\x80', '\0', static_cast<char>(serial.size())};
  return page + std::string(serial);
}

}  // namespace vtx::test
