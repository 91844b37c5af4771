#include "platform/posix/sysfs_disk.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/portable/storage_descriptor.h"

namespace vtx::platform::posix {
namespace {

// A sysfs attribute is one page at most; a mountinfo line is far shorter than this.
constexpr std::size_t kMostAttributeBytes = 4096;
constexpr std::size_t kMostMountinfoBytes = 1u << 20;

// The SCSI unit serial number page: page code 0x80 at byte 1, the length at 2 and 3 (big-endian),
// the serial from byte 4.
constexpr std::size_t kVpdHeader = 4;
constexpr std::uint8_t kUnitSerialPage = 0x80;

struct Read {
  std::optional<std::string> bytes;
  int error = 0;  // errno when not read
};

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

Read ReadAttribute(const std::filesystem::path& file, std::size_t most) {
  const std::unique_ptr<std::FILE, CloseStream> stream(std::fopen(file.c_str(), "rb"));
  if (!stream) return {std::nullopt, errno};
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while (bytes.size() < most && (got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0)
    bytes.append(buffer, got);
  if (std::ferror(stream.get()) != 0) return {std::nullopt, errno};
  if (bytes.size() > most) bytes.resize(most);
  return {std::move(bytes), 0};
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Trimmed, and every run of blanks inside made one '_', as udev's ID_SERIAL_SHORT (which lsblk
// shows) has it; a NUL ends the text.
std::string SerialText(std::string_view raw) {
  raw = raw.substr(0, raw.find('\0'));
  while (!raw.empty() && IsBlank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);
  std::string text;
  bool blank = false;
  for (const char c : raw) {
    if (IsBlank(c)) {
      blank = true;
      continue;
    }
    if (blank) text += '_';
    blank = false;
    text += c;
  }
  return text;
}

// The device numbers ("8:2") of the file system mounted at "/", the last mount there winning
// (one mounted over another); empty when there is none.
std::string RootDeviceNumbers(const std::string& mountinfo, std::string& file_system) {
  std::istringstream lines(mountinfo);
  std::string line, numbers;
  while (std::getline(lines, line)) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point;
    if (!(fields >> id >> parent >> device >> root >> mount_point) || mount_point != "/") continue;
    numbers = device;
    file_system.clear();
    for (std::string field; fields >> field;)
      if (field == "-") {
        fields >> file_system;
        break;
      }
  }
  return numbers;
}

SystemDiskSerial Fail(SystemDiskSerial disk, Status status, std::string why) {
  disk.status = status;
  disk.why = std::move(why);
  return disk;
}

std::uint32_t BusType(const std::string& disk) {
  if (disk.rfind("nvme", 0) == 0) return platform::kBusTypeNvme;
  if (disk.rfind("sd", 0) == 0) return platform::kBusTypeSata;
  return platform::kBusTypeUnknown;
}

}  // namespace

SystemDiskSerial ReadSystemDiskSerial(const std::filesystem::path& root) {
  SystemDiskSerial disk;
  const std::filesystem::path mountinfo_file = root / "proc/self/mountinfo";
  const Read mountinfo = ReadAttribute(mountinfo_file, kMostMountinfoBytes);
  if (!mountinfo.bytes)
    return Fail(disk, kErrorFileNotFound,
                mountinfo_file.string() + ": " + std::generic_category().message(mountinfo.error));
  std::string file_system;
  const std::string numbers = RootDeviceNumbers(*mountinfo.bytes, file_system);
  if (numbers.empty())
    return Fail(disk, kErrorFileNotFound, "no file system is mounted at / in " + mountinfo_file.string());
  // A file system of no block device (overlay, tmpfs, a container's) has major number 0.
  if (numbers.rfind("0:", 0) == 0)
    return Fail(disk, kErrorFileNotFound,
                "the root file system (" + file_system + ", device " + numbers + ") lies on no block device");

  // sysfs links each device number to its device; a partition's disk is the folder above it.
  std::error_code error;
  std::filesystem::path device = std::filesystem::canonical(root / "sys/dev/block" / numbers, error);
  if (error)
    return Fail(disk, kErrorFileNotFound,
                "the root file system's device " + numbers + " is not in " + (root / "sys/dev/block").string());
  if (std::filesystem::exists(device / "partition", error)) device = device.parent_path();
  disk.disk = device.filename().string();
  if (const Read dev = ReadAttribute(device / "dev", kMostAttributeBytes); dev.bytes)
    disk.numbers = SerialText(*dev.bytes);
  disk.bus_type = BusType(disk.disk);

  const std::filesystem::path candidates[] = {device / "device/serial", device / "serial", device / "device/vpd_pg80"};
  bool denied = false;
  std::filesystem::path denied_file;
  for (const std::filesystem::path& file : candidates) {
    const Read read = ReadAttribute(file, kMostAttributeBytes);
    if (!read.bytes) {
      if (read.error == EACCES || read.error == EPERM) {
        denied = true;
        denied_file = file;
      }
      continue;
    }
    std::string_view raw = *read.bytes;
    if (file.filename() == "vpd_pg80") {
      if (raw.size() < kVpdHeader || static_cast<std::uint8_t>(raw[1]) != kUnitSerialPage) continue;
      const std::size_t length =
          std::size_t{static_cast<std::uint8_t>(raw[2])} << 8 | std::size_t{static_cast<std::uint8_t>(raw[3])};
      raw = raw.substr(kVpdHeader, length);
    }
    const std::string serial = SerialText(raw);
    if (serial.empty())
      return Fail(disk, kErrorInvalidData, "the disk " + disk.disk + " reports an empty serial in " + file.string());
    disk.serial = serial;
    return disk;
  }
  if (denied) return Fail(disk, kErrorAccessDenied, "no permission to read " + denied_file.string());
  return Fail(disk, kErrorFileNotFound,
              "the disk " + disk.disk +
                  " has no serial attribute (device/serial, serial, device/vpd_pg80): a virtual "
                  "disk without a serial");
}

}  // namespace vtx::platform::posix
