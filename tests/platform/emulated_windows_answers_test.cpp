// Where the emulated machine answers as Windows itself does, on each backend alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device_control_codes.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/format/firmware.h"
#include "platform/error_codes.h"
#include "temp_folder.h"
#include "test_files.h"

namespace vtx::platform::emulated {
namespace {

namespace fs = std::filesystem;

// An 'RSMB' answer, SMBIOS 3.2, of a table of `table_length` bytes: the end structure, then
// filler up to the length (the walk stops at the end structure).
std::string RsmbFile(std::uint32_t table_length) {
  std::string bytes = {0, 3, 2, 0};
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((table_length >> (8 * i)) & 0xFF);
  bytes += std::string("\x7F\x04\x00\x00\x00\x00", 6);
  bytes.resize(8 + table_length, 'A');
  return bytes;
}

// Only Windows 5.2 (Server 2003, XP x64) and later have GetSystemFirmwareTable; before, the
// function is not there to be found.
TEST(EmulatedWindowsAnswers, FirmwareTablesExistFromWindows52On) {
  struct Case {
    const char* version;
    Status status;
    std::uint32_t answer;
  };
  const Case cases[] = {
      {"5.0.2195", kErrorProcNotFound, 0}, {"5.1.2600", kErrorProcNotFound, 0},  {"5.2.3790", kErrorSuccess, 8 + 6},
      {"6.0.6002", kErrorSuccess, 8 + 6},  {"10.0.19045", kErrorSuccess, 8 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    test::TempFolder folder;
    test::WriteTestFile(folder.path(), "system.txt", std::string("WindowsVersion=") + c.version + "\n");
    fs::create_directories(folder.path() / "firmware");
    test::WriteTestFile(folder.path() / "firmware", "smbios.bin", RsmbFile(6));
    EmulatedMachine machine(folder.path());
    std::uint32_t answer = 99;
    EXPECT_EQ(machine.backends().firmware->GetSystemFirmwareTable(kFirmwareProviderRsmb, 0, nullptr, 0, answer),
              c.status);
    EXPECT_EQ(answer, c.answer);
  }
}

// A storage port driver copies what fits of a device descriptor and succeeds; the caller reads
// the descriptor's whole size from its header. Other requests keep their own rules.
TEST(EmulatedWindowsAnswers, AStorageDescriptorLargerThanTheOutputIsCutAndSucceeds) {
  test::TempFolder folder;
  fs::create_directories(folder.path() / "disks/0");
  test::WriteTestFile(folder.path() / "disks/0", "serial.txt", "SN12");
  EmulatedMachine machine(folder.path());
  DevicesPort& devices = *machine.backends().devices;
  DeviceHandle device{};
  ASSERT_EQ(devices.CreateFileW(u"\\\\.\\PhysicalDrive0", 0, 3, 3, 0, device), kErrorSuccess);
  const std::vector<std::uint8_t> query(12, 0);
  // The built descriptor: version 40, size 45 (40 + "SN12" + its zero byte).
  const std::vector<std::uint8_t> head = {40, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    std::uint32_t output_size;
    std::uint32_t returned;
  };
  for (const Case c : {Case{8, 8}, Case{12, 12}, Case{44, 44}, Case{45, 45}, Case{200, 45}}) {
    SCOPED_TRACE(c.output_size);
    std::vector<std::uint8_t> output(c.output_size, 0xEE);
    std::uint32_t returned = 0;
    EXPECT_EQ(devices.DeviceIoControl(device, kIoctlStorageQueryProperty, query.data(), 12, output.data(),
                                      c.output_size, returned),
              kErrorSuccess);
    EXPECT_EQ(returned, c.returned);
    const std::size_t compared = std::min<std::size_t>(c.output_size, head.size());
    EXPECT_EQ(std::vector<std::uint8_t>(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(compared)),
              std::vector<std::uint8_t>(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(compared)));
  }
  EXPECT_EQ(devices.CloseHandle(device), kErrorSuccess);
}

// One limit for the table of a firmware file: exactly the limit is taken, one byte more refused.
TEST(EmulatedWindowsAnswers, AFirmwareTableOf16MiBIsTheLongestTaken) {
  constexpr std::uint32_t kLimit = 16u << 20;
  for (const std::uint32_t length : {kLimit, kLimit + 1}) {
    SCOPED_TRACE(length);
    test::TempFolder folder;
    test::WriteTestFile(folder.path(), "system.txt", "WindowsVersion=10.0.19045\n");
    fs::create_directories(folder.path() / "firmware");
    const fs::path file = test::WriteTestFile(folder.path() / "firmware", "smbios.bin", RsmbFile(length));
    try {
      EmulatedMachine machine(folder.path());
      std::uint32_t answer = 0;
      EXPECT_EQ(machine.backends().firmware->GetSystemFirmwareTable(kFirmwareProviderRsmb, 0, nullptr, 0, answer),
                kErrorSuccess);
      EXPECT_EQ(length, kLimit) << "accepted";
      EXPECT_EQ(answer, 8 + kLimit);
    } catch (const MachineError& error) {
      EXPECT_EQ(length, kLimit + 1) << error.what();
      EXPECT_EQ(std::string(error.what()),
                file.string() + ": holds a table of 16777217 bytes, more than a firmware table may have (16777216)");
    }
  }
}

// The pair Linux gives in /sys/firmware/dmi/tables, copied into firmware/: the entry point
// (SMBIOS 2.x or 3.x, its table address a physical one, never used) and the table as it is. The
// machine answers the table in the 'RSMB' layout, as from smbios.bin.
TEST(EmulatedWindowsAnswers, TheKernelsEntryPointAndTableMakeTheFirmwareTable) {
  const std::string table("\x7F\x04\x00\x00\x00\x00", 6);  // the end structure alone
  // _SM_ 2.8: length 0x1F, _DMI_ at 16, table length 6 at 22, address 0x000F0000 at 24, BCD
  // revision 0x28 at 30.
  const std::string entry2(
      "_SM_\x00\x1F\x02\x08\x00\x01\x00\x00\x00\x00\x00\x00"
      "_DMI_\x00\x06\x00\x00\x00\x0F\x00\x01\x00\x28",
      31);
  // _SM3_ 3.2, document revision 1, maximum size 0x100 at 12, address at 16.
  const std::string entry3("_SM3_\x00\x18\x03\x02\x01\x01\x00\x00\x01\x00\x00\x00\x10\x0F\x00\x00\x00\x00\x00", 24);
  struct Case {
    const char* name;
    std::string entry_point;
    std::vector<std::uint8_t> rsmb;
  };
  const Case cases[] = {
      {"SMBIOS 2.8", entry2, {0, 2, 8, 0x28, 6, 0, 0, 0, 0x7F, 4, 0, 0, 0, 0}},
      {"SMBIOS 3.2", entry3, {0, 3, 2, 1, 6, 0, 0, 0, 0x7F, 4, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    fs::create_directories(folder.path() / "firmware");
    test::WriteTestFile(folder.path() / "firmware", "smbios_entry_point", c.entry_point);
    test::WriteTestFile(folder.path() / "firmware", "DMI", table);
    EmulatedMachine machine(folder.path());
    std::vector<std::uint8_t> answer(64);
    std::uint32_t size = 0;
    ASSERT_EQ(machine.backends().firmware->GetSystemFirmwareTable(kFirmwareProviderRsmb, 0, answer.data(),
                                                                  static_cast<std::uint32_t>(answer.size()), size),
              kErrorSuccess);
    answer.resize(size);
    EXPECT_EQ(answer, c.rsmb);
  }

  struct Refused {
    const char* name;
    const char* entry_point;  // nullptr: no such file
    std::string entry_bytes;
    const char* table;  // nullptr: no such file
    bool with_smbios_bin;
    const char* blamed;  // below the machine folder
    const char* message;
  };
  const Refused refused[] = {
      {"the entry point alone", "smbios_entry_point", entry2, nullptr, false, "firmware/DMI",
       "is missing: smbios_entry_point needs the table it describes"},
      {"the table alone", nullptr, "", "DMI", false, "firmware/smbios_entry_point",
       "is missing: DMI needs the entry point that describes it"},
      {"no entry point", "smbios_entry_point", "not an entry point", "DMI", false, "firmware/smbios_entry_point",
       "has no SMBIOS entry point (\"_SM_\", \"_SM3_\" or \"_DMI_\")"},
      {"a 2.x entry point cut short", "smbios_entry_point", entry2.substr(0, 20), "DMI", false,
       "firmware/smbios_entry_point", "the SMBIOS entry point is truncated"},
      {"a table shorter than its entry point says", "smbios_entry_point", entry2, "DMI-short", false, "firmware/DMI",
       "the structure table is truncated: the entry point gives 6 bytes, 4 are there"},
      {"beside smbios.bin", "smbios_entry_point", entry2, "DMI", true, "firmware",
       "holds both smbios.bin and smbios_entry_point with DMI: a machine has one firmware table"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const fs::path firmware = folder.path() / "firmware";
    fs::create_directories(firmware);
    if (c.entry_point != nullptr) test::WriteTestFile(firmware, c.entry_point, c.entry_bytes);
    if (c.table != nullptr)
      test::WriteTestFile(firmware, "DMI", std::string(c.table) == "DMI" ? table : table.substr(0, 4));
    if (c.with_smbios_bin) test::WriteTestFile(firmware, "smbios.bin", RsmbFile(6));
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(std::string(error.what()),
                (folder.path() / fs::path(c.blamed).make_preferred()).string() + ": " + c.message);
    }
  }
}

// firmware/physical-memory.bin as the writer makes it from pieces read at their addresses reads
// back through the section as those pieces, zero bytes between them, a later piece over an
// earlier one; a view past the image's end is refused.
TEST(EmulatedWindowsAnswers, PhysicalMemoryWrittenFromPiecesReadsBackAtTheirAddresses) {
  const format::PhysicalMemoryPieces pieces = {{0x1000, {1, 2, 3, 4}}, {0x1002, {9, 9}}, {0x2FFE, {7, 8}}};
  const std::vector<std::uint8_t> image = format::PhysicalMemoryImage(pieces);
  ASSERT_EQ(image.size(), 0x3000u) << "the image ends where the last piece does";
  EXPECT_EQ(format::PhysicalMemoryImage(pieces, 0x4000).size(), 0x4000u) << "or at the least size asked for";
  test::TempFolder folder;
  test::WriteTestFile(folder.path(), "system.txt", "WindowsVersion=5.1.2600\n");
  fs::create_directories(folder.path() / "firmware");
  test::WriteTestFile(folder.path() / "firmware", "physical-memory.bin", std::string(image.begin(), image.end()));
  EmulatedMachine machine(folder.path());
  FirmwarePort& firmware = *machine.backends().firmware;
  SectionHandle section = nullptr;
  NtStatus result = -1;
  ASSERT_EQ(firmware.NtOpenSection(u"\\Device\\PhysicalMemory", kSectionMapRead, kObjCaseInsensitive, section, result),
            kErrorSuccess);
  ASSERT_EQ(result, 0);
  SectionView view = nullptr;
  ASSERT_EQ(firmware.MapViewOfSection(section, 0x1000, 0x2000, view), kErrorSuccess);
  std::uint8_t first[6] = {};
  ASSERT_EQ(firmware.ReadView(view, 0, first, sizeof first), kErrorSuccess);
  EXPECT_EQ(std::vector<std::uint8_t>(first, first + 6), (std::vector<std::uint8_t>{1, 2, 9, 9, 0, 0}));
  std::uint8_t last[2] = {};
  ASSERT_EQ(firmware.ReadView(view, 0x1FFE, last, sizeof last), kErrorSuccess);
  EXPECT_EQ(std::vector<std::uint8_t>(last, last + 2), (std::vector<std::uint8_t>{7, 8}));
  EXPECT_EQ(firmware.UnmapViewOfSection(view), kErrorSuccess);
  ASSERT_EQ(firmware.MapViewOfSection(section, 0x2000, 0x2000, view), kErrorSuccess);
  EXPECT_EQ(firmware.ReadView(view, 0x1000, first, 1), kErrorNoAccess) << "past the image";
  EXPECT_EQ(firmware.UnmapViewOfSection(view), kErrorSuccess);
  EXPECT_EQ(firmware.CloseSection(section), kErrorSuccess);
}

}  // namespace
}  // namespace vtx::platform::emulated
