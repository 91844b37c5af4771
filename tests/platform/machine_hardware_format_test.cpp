// The hardware kinds of the machine format: what each writer makes reads back as the value it was
// made of, and hand-written folders read as the values written out here, so that the writers and
// the readers cannot drift apart together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "folder_entries.h"
#include "platform/emulated/format/devices.h"
#include "platform/emulated/format/disks.h"
#include "platform/emulated/format/firmware.h"
#include "platform/emulated/format/identity_driver.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/firmware_table_file.h"
#include "temp_folder.h"

namespace vtx::platform::emulated::format {

// An entry as a failed check shows it: its path, and its size for a file.
void PrintTo(const FolderEntry& entry, std::ostream* out) {
  *out << entry.path << (entry.folder ? " (folder)" : " (" + std::to_string(entry.bytes.size()) + " bytes)");
}

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The folder `entries` make, as a machine's files read it.
class Folder {
 public:
  explicit Folder(const FolderEntries& entries) { test::WriteFolderEntries(temp_.path(), entries); }
  MachineFileReader Files() const { return MachineFileReader(temp_.path()); }

 private:
  test::TempFolder temp_{"format"};
};

Disks ReadDisksOf(const FolderEntries& entries) {
  const Folder folder(entries);
  MachineFileReader files = folder.Files();
  std::vector<MachineWarning> warnings;
  return ReadDisks(files, warnings);
}

template <typename Value, typename Read>
Value ReadBack(const FolderEntries& entries, Read read) {
  const Folder folder(entries);
  MachineFileReader files = folder.Files();
  return read(files);
}

IdentifyBlock BlockWith(std::uint8_t first, std::uint8_t last) {
  IdentifyBlock block{};
  block.front() = first;
  block.back() = last;
  return block;
}

TEST(MachineHardwareFormat, DisksRoundTrip) {
  Bytes long_descriptor(64u << 10, 0xE9);  // far longer than any port driver's, no text at all
  long_descriptor[0] = 40;
  const struct {
    const char* name;
    Disks disks;
  } cases[] = {
      {"no disk", {}},
      {"a disk with neither file", {{0, Disk{std::nullopt, DescriptorWithoutSerial()}}}},
      {"an IDENTIFY block alone", {{1, Disk{BlockWith(0x40, 0xA5), DescriptorWithoutSerial()}}}},
      {"a descriptor alone, not UTF-8", {{2, Disk{std::nullopt, BytesOf("\x28\0\0\0\xFF\xFE")}}}},
      {"an empty descriptor", {{3, Disk{std::nullopt, {}}}}},
      {"the largest number, both files", {{4294967295u, Disk{BlockWith(0xFF, 0xFF), long_descriptor}}}},
      {"several disks",
       {{0, Disk{BlockWith(1, 2), BytesOf("a")}}, {10, Disk{std::nullopt, DescriptorWithoutSerial()}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDisksOf(WriteDisks(c.disks)), c.disks) << c.name;
}

TEST(MachineHardwareFormat, HandWrittenDisksReadAsTheirValue) {
  std::string words = "/dev/sda:\n0040";
  for (int i = 1; i < 256; ++i) words += i % 8 == 0 ? "\n0000" : " 0000";
  const Disks read = ReadDisksOf({
      {"disks/3/identify.txt", false, BytesOf(words + "\n")},
      {"disks/3/serial.txt", false, BytesOf("S4\xC3\xA9\r\n")},
      {"disks/5", true, {}},
  });
  IdentifyBlock block{};
  block[0] = 0x40;
  const Bytes around_serial = {40, 0,  0, 0, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,    0,    0, 0,
                               0,  40, 0, 0, 0,  3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'S', '4', 0xC3, 0xA9, 0};
  const Bytes without_serial = {40, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0,  0, 0, 0, 0,  0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(read, (Disks{{3, Disk{block, around_serial}}, {5, Disk{std::nullopt, without_serial}}}));
  EXPECT_EQ(WriteDisks({{0, Disk{std::nullopt, without_serial}}, {7, Disk{block, {1, 2}}}}),
            (FolderEntries{{"disks/0", true, {}},
                           {"disks/7/descriptor.bin", false, {1, 2}},
                           {"disks/7/identify.bin", false, Bytes(block.begin(), block.end())}}));
}

// An 'RSMB' answer, SMBIOS 3.2, around `table`.
Bytes Rsmb(const Bytes& table) {
  // Sized once: GCC 12 warns falsely of an overflow when it inlines an insert after a literal.
  Bytes rsmb(8 + table.size(), 0);
  rsmb[1] = 3;
  rsmb[2] = 2;
  for (std::size_t i = 0; i < 4; ++i) rsmb[4 + i] = static_cast<std::uint8_t>(table.size() >> (8 * i));
  std::copy(table.begin(), table.end(), rsmb.begin() + 8);
  return rsmb;
}

TEST(MachineHardwareFormat, FirmwareRoundTrips) {
  const Bytes end_structure = {0x7F, 4, 0, 0, 0, 0};
  const struct {
    const char* name;
    Firmware firmware;
  } cases[] = {
      {"nothing", {}},
      {"a table", {Rsmb(end_structure), std::nullopt}},
      {"the longest table", {Rsmb(Bytes(portable::kMostSmbiosTableBytes, 'A')), std::nullopt}},
      {"an empty physical memory", {std::nullopt, Bytes()}},
      {"both", {Rsmb(end_structure), Bytes(0x100020, 0x5F)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadBack<Firmware>(WriteFirmware(c.firmware), ReadFirmware), c.firmware) << c.name;
}

TEST(MachineHardwareFormat, HandWrittenFirmwareReadsAsItsValue) {
  const Bytes answer = {0, 2, 8, 0, 6, 0, 0, 0, 0x7F, 4, 0, 0, 0, 0};
  Bytes padded = answer;
  padded.resize(answer.size() + 3, 0);  // zero bytes after the table are no part of it
  EXPECT_EQ(
      ReadBack<Firmware>({{"firmware/smbios.bin", false, padded}, {"firmware/physical-memory.bin", false, {1, 2}}},
                         ReadFirmware),
      (Firmware{answer, Bytes{1, 2}}));
  EXPECT_EQ(WriteFirmware(Firmware{answer, Bytes{1, 2}}),
            (FolderEntries{{"firmware/smbios.bin", false, answer}, {"firmware/physical-memory.bin", false, {1, 2}}}));
}

using Probe = IdentityDriver::Probe;

TEST(MachineHardwareFormat, IdentityDriverRoundTrips) {
  const struct {
    const char* name;
    IdentityDriver driver;
  } cases[] = {
      {"not installed", {}},
      {"installed, every answer the default", {true, kErrorSuccess, Probe::kMoreData, kErrorSuccess, {}}},
      {"missing, but starting answers", {false, 1056, Probe::kMoreData, kErrorSuccess, {}}},
      {"a probe that succeeds", {true, kErrorSuccess, Probe::kSuccess, kErrorSuccess, {1, 2, 3}}},
      {"the largest errors", {true, 0xFFFFFFFF, Probe::kError, 0xFFFFFFFF, Bytes(70000, 0xC3)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadBack<IdentityDriver>(WriteIdentityDriver(c.driver), ReadIdentityDriver), c.driver) << c.name;
}

TEST(MachineHardwareFormat, HandWrittenIdentityDriverReadsAsItsValue) {
  EXPECT_EQ(ReadBack<IdentityDriver>({{"identity-driver/service.txt", false, BytesOf("Start=0x420\r\nProbe=31\n")},
                                      {"identity-driver/reply.bin", false, {7, 8}}},
                                     ReadIdentityDriver),
            (IdentityDriver{true, 1056, Probe::kError, 31, {7, 8}}));
  EXPECT_EQ(WriteIdentityDriver({true, 1056, Probe::kError, 31, {7, 8}}),
            (FolderEntries{{"identity-driver/service.txt", false, BytesOf("Service=installed\nStart=1056\nProbe=31\n")},
                           {"identity-driver/reply.bin", false, {7, 8}}}));
  EXPECT_EQ(
      WriteIdentityDriver({false, 0, Probe::kSuccess, 0, {}}),
      (FolderEntries{{"identity-driver/service.txt", false, BytesOf("Service=missing\nStart=0\nProbe=success\n")}}));
}

TEST(MachineHardwareFormat, DevicesRoundTrip) {
  const struct {
    const char* name;
    Devices devices;
  } cases[] = {
      {"no device", {}},
      {"a device that only exists", {{"vtxhwid", Device{"VtxHWID", std::nullopt, {}}}}},
      {"an open that fails", {{"scsi0", Device{"Scsi0", 5, {}}}}},
      {"replies of every form",
       {{"physicaldrive0", Device{"PhysicalDrive0",
                                  std::nullopt,
                                  {{0x2D1400, DeviceReply{Bytes{1, 2, 3}, kErrorSuccess}},
                                   {0x74080, DeviceReply{std::nullopt, 31}},
                                   {0xFFFFFFFF, DeviceReply{Bytes(), kErrorSuccess}}}}}}},
      {"a name beyond ASCII", {{"ger\xC3\xA4t", Device{"Ger\xC3\xA4t", 0xFFFFFFFF, {}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBack<Devices>(WriteDevices(c.devices), ReadDevices), c.devices) << c.name;
}

TEST(MachineHardwareFormat, HandWrittenDevicesReadAsTheirValue) {
  const Devices read = ReadBack<Devices>({{"devices/SCSI0/2d1400.BIN", false, {9, 8}},
                                          {"devices/SCSI0/74080.error", false, BytesOf("31\r\n")},
                                          {"devices/SCSI0/10.bin", false, {4}},
                                          {"devices/SCSI0/10.error", false, BytesOf("5\n")},
                                          {"devices/Volume{AB}/Open.error", false, BytesOf("2")}},
                                         ReadDevices);
  EXPECT_EQ(read, (Devices{{"scsi0", Device{"SCSI0",
                                            std::nullopt,
                                            {{0x10, DeviceReply{Bytes{4}, kErrorSuccess}},
                                             {0x74080, DeviceReply{std::nullopt, 31}},
                                             {0x2D1400, DeviceReply{Bytes{9, 8}, kErrorSuccess}}}}},
                           {"volume{ab}", Device{"Volume{AB}", 2, {}}}}));
  EXPECT_EQ(WriteDevices({{"scsi0", Device{"Scsi0", 5, {{0x2D1400, {Bytes{9}, 0}}, {0x74080, {std::nullopt, 31}}}}}}),
            (FolderEntries{{"devices/Scsi0", true, {}},
                           {"devices/Scsi0/open.error", false, BytesOf("5\n")},
                           {"devices/Scsi0/74080.error", false, BytesOf("31\n")},
                           {"devices/Scsi0/2D1400.bin", false, {9}}}));
}

TEST(MachineHardwareFormat, ADevicePathIsFiledAndComparedByItsName) {
  const struct {
    const char16_t* path;
    const char16_t* name;
    const char* key;
  } cases[] = {
      {u"\\\\.\\Scsi3:", u"Scsi3", "scsi3"},
      {u"\\\\?\\Volume{7C1A}", u"Volume{7C1A}", "volume{7c1a}"},
      {u"PhysicalDrive0", u"PhysicalDrive0", "physicaldrive0"},
      {u"\\\\.\\\u00C4:X:", u"\u00C4X", "\xC3\x84x"},  // only ASCII letters fold
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceFolderName(c.path), c.name) << c.key;
    EXPECT_EQ(DeviceKeyOfPath(c.path), c.key);
  }
}

}  // namespace
}  // namespace vtx::platform::emulated::format
