// The capture's pieces: where a key read in a view lies in a machine's registry file, how a
// Windows path becomes a drive path, the registry file's text, and captures of emulated machines
// whose fingerprint comes from physical memory or the identity driver, replayed.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fingerprint/hardware_fixtures.h"
#include "capture/drive_path.h"
#include "capture/machine_files.h"
#include "capture/machine_folder.h"
#include "capture/recording_backends.h"
#include "capture/recording_registry.h"
#include "fingerprint/fingerprint_computation.h"
#include "machine_builder.h"
#include "platform/backends.h"
#include "platform/device_control_codes.h"
#include "tool_error.h"
#include "platform/portable/utf_strings.h"
#include "temp_folder.h"

namespace vtx::inspect::capture {
namespace {

using platform::portable::ToUtf16;
using platform::portable::ToUtf8;
using test::Bytes;

std::vector<std::u16string> Parts(std::initializer_list<const char*> parts) {
  std::vector<std::u16string> list;
  for (const char* part : parts) list.push_back(ToUtf16(part));
  return list;
}

TEST(CaptureRegistryPath, KeysLieWhereTheMachinesViewFindsThem) {
  struct Case {
    const char* root;
    std::vector<std::u16string> path;
    bool view32;
    const char* expected;
  };
  const Case cases[] = {
      {"HKEY_LOCAL_MACHINE", Parts({"SOFTWARE", "VANTOR Software", "Vantor"}), true,
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor"},
      {"HKEY_LOCAL_MACHINE", Parts({"SOFTWARE", "VANTOR Software", "Vantor"}), false,
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\VANTOR Software\\Vantor"},
      {"HKEY_LOCAL_MACHINE", Parts({"software", "wow6432node", "X"}), true,
       "HKEY_LOCAL_MACHINE\\software\\wow6432node\\X"},
      {"HKEY_LOCAL_MACHINE", Parts({"SOFTWARE", "Classes", "VantorPersistentStorage"}), true,
       "HKEY_CLASSES_ROOT\\VantorPersistentStorage"},
      {"HKEY_LOCAL_MACHINE", Parts({"SOFTWARE", "Classes", "CLSID", "{1}"}), true,
       "HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{1}"},
      {"HKEY_LOCAL_MACHINE", Parts({"SOFTWARE", "Classes", "Media Type"}), false, "HKEY_CLASSES_ROOT\\Media Type"},
      {"HKEY_LOCAL_MACHINE", Parts({"SOFTWARE"}), true, "HKEY_LOCAL_MACHINE\\SOFTWARE"},
      {"HKEY_LOCAL_MACHINE", Parts({"SYSTEM", "Select"}), true, "HKEY_LOCAL_MACHINE\\SYSTEM\\Select"},
      {"HKEY_CURRENT_USER", Parts({"SOFTWARE", "X"}), true, "HKEY_CURRENT_USER\\SOFTWARE\\X"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(MachineKeyPath(ToUtf16(c.root), c.path, c.view32)), c.expected) << c.expected;
}

TEST(CaptureDrivePath, OnlyDriveLetterPathsHaveAPlaceAndDotsAreResolved) {
  struct Case {
    const char* path;
    const char* expected;  // null: no drive path
  };
  const Case cases[] = {
      {"C:\\Program Files\\Vantor\\setup\\setup.ini", "C:\\Program Files\\Vantor\\setup\\setup.ini"},
      {"d:/Vantor//setup/./x.ini", "D:\\Vantor\\setup\\x.ini"},
      {"\\\\?\\C:\\a\\b\\..\\c", "C:\\a\\c"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:\\", "C:\\"},
      {"\\\\server\\share\\x", nullptr},
      {"C:relative", nullptr},
      {"Vantor\\setup.ini", nullptr},
      {"1:\\x", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<DrivePath> parsed = ParseDrivePath(ToUtf16(c.path));
    if (c.expected == nullptr) {
      EXPECT_FALSE(parsed.has_value()) << c.path;
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.path;
      EXPECT_EQ(ToUtf8(DrivePathText(*parsed)), c.expected) << c.path;
    }
  }
}

Bytes Utf16(std::string_view text, bool nul) {
  Bytes bytes;
  for (const char c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
  if (nul) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// The registry file's text, from the UTF-16 bytes of an ASCII export.
std::string ExportText(const MachineFile& file) {
  EXPECT_GE(file.bytes.size(), 2u);
  EXPECT_EQ(file.bytes[0], 0xFF);
  EXPECT_EQ(file.bytes[1], 0xFE);
  std::string text;
  for (std::size_t i = 2; i + 1 < file.bytes.size(); i += 2) text += static_cast<char>(file.bytes[i]);
  return text;
}

TEST(CaptureRegistryFile, EachValueKeepsItsTypeAndBytes) {
  Recording recording;
  RegistryKey& key = recording.registry[u"k"];
  key.path = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\V";
  key.values[u"a"] = {u"A", 1, Utf16("C:\\P \"x\"", true)};
  key.values[u"b"] = {u"B", 4, {0x8c, 0x0a, 0x03, 0x0a}};
  key.values[u"c"] = {u"C", 1, Utf16("no nul", false)};
  key.values[u"d"] = {u"D", 2, Utf16("%X%", true)};
  key.values[u"e"] = {u"E", 4, {1, 2}};
  key.values[u"f"] = {u"F", 3, {}};
  key.values[u""] = {u"", 11, {1, 0, 0, 0, 0, 0, 0, 0}};
  recording.registry[u"l"].path = u"HKEY_CLASSES_ROOT\\Empty";
  const std::vector<MachineFile> files = RegistryFiles(recording);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, "registry.reg");
  EXPECT_EQ(ExportText(files[0]),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\V]\r\n"
            "@=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\"A\"=\"C:\\\\P \\\"x\\\"\"\r\n"
            "\"B\"=dword:0a030a8c\r\n"
            "\"C\"=hex(1):6e,00,6f,00,20,00,6e,00,75,00,6c,00\r\n"
            "\"D\"=hex(2):25,00,58,00,25,00,00,00\r\n"
            "\"E\"=hex(4):01,02\r\n"
            "\"F\"=hex:\r\n"
            "\r\n"
            "[HKEY_CLASSES_ROOT\\Empty]\r\n");
}

TEST(CaptureRegistryFile, LongByteListsContinueOnIndentedLines) {
  Recording recording;
  RegistryKey& key = recording.registry[u"k"];
  key.path = u"HKEY_CURRENT_USER\\K";
  key.values[u"b"] = {u"B", 3, Bytes(30, 0xab)};
  const std::string text = ExportText(RegistryFiles(recording).at(0));
  // No line is longer than 80 characters: "B"=hex: and 23 bytes with the backslash make 78, the
  // other 7 follow.
  std::string first = "\"B\"=hex:";
  for (int i = 0; i < 23; ++i) first += "ab,";
  std::string second = "  ";
  for (int i = 0; i < 7; ++i) second += i == 6 ? "ab" : "ab,";
  EXPECT_NE(text.find(first + "\\\r\n" + second + "\r\n"), std::string::npos) << text;
}

// A machine whose fingerprint needs the hardware sources the example machine does not use,
// captured while the fingerprint is computed, and the capture loaded again.
struct Captured {
  fingerprint::FingerprintComputation original, replayed;
  std::vector<MachineFile> files;
};

Captured CaptureAndReplay(test::MachineBuilder& builder) {
  Captured result;
  const auto machine = builder.Load();
  Recording recording;
  {
    const platform::ScopedBackends scope(machine->backends());
    const RecordingBackends recorders(recording);
    result.original = fingerprint::ComputeHardwareFingerprint();
  }
  std::vector<std::string> notes;
  result.files = MachineFiles(recording, notes);
  EXPECT_TRUE(notes.empty()) << notes.front();
  const test::TempFolder folder;
  WriteCapture(folder.path() / "capture", result.files, notes);
  const platform::emulated::EmulatedMachine replay(folder.path() / "capture");
  const platform::ScopedBackends scope(replay.backends());
  result.replayed = fingerprint::ComputeHardwareFingerprint();
  return result;
}

bool Holds(const std::vector<MachineFile>& files, const std::string& path) {
  for (const MachineFile& file : files)
    if (file.path == path) return true;
  return false;
}

TEST(CaptureHardware, PhysicalMemoryAndTheIdentityDriverComeBackAsTheyWereRead) {
  using Probe = platform::emulated::format::IdentityDriver::Probe;
  const Bytes reply = test::DriverReply(2, test::FullTable());
  struct Case {
    const char* system;
    bool physical_memory;
    std::optional<platform::emulated::format::IdentityDriver> driver;
    int used;          // the SMBIOS source that gives the table
    const char* file;  // the capture's file of that source
  };
  const Case cases[] = {
      {"WindowsVersion=5.1.2600\n", true, std::nullopt, 1, "firmware/physical-memory.bin"},
      {"WindowsVersion=6.1.7601\n", false, test::InstalledDriver(reply, 1056), 2, "identity-driver/reply.bin"},
      {"WindowsVersion=5.1.2600\nAdministrator=no\n", true, test::InstalledDriver(reply, 0, Probe::kSuccess), -1,
       "identity-driver/service.txt"},
  };
  for (const Case& c : cases) {
    test::MachineBuilder builder;
    test::WriteText(builder.folder() / "system.txt", c.system);
    test::WriteBytes(builder.folder() / "disks/0/identify.bin", test::IdentifyBlock("WD-1234"));
    if (c.physical_memory) test::PutPhysicalMemory(builder.folder(), test::XpPhysicalMemory(test::FullTable()));
    if (c.driver) test::PutIdentityDriver(builder.folder(), *c.driver);
    const Captured captured = CaptureAndReplay(builder);
    EXPECT_EQ(captured.original.smbios_steps.used, c.used) << c.system;
    EXPECT_TRUE(Holds(captured.files, c.file)) << c.system << c.file;
    EXPECT_EQ(captured.replayed.parts, captured.original.parts) << c.system;
    EXPECT_EQ(captured.replayed.smbios_steps.status, captured.original.smbios_steps.status) << c.system;
    EXPECT_EQ(captured.replayed.smbios_steps.used, captured.original.smbios_steps.used) << c.system;
    EXPECT_EQ(captured.replayed.reader_status, captured.original.reader_status) << c.system;
    EXPECT_EQ(captured.replayed.system_disk_status, captured.original.system_disk_status) << c.system;
    EXPECT_EQ(captured.replayed.disk_serial, captured.original.disk_serial) << c.system;
  }
}

// The capture's files of what the fingerprint read on the builder's machine.
std::vector<MachineFile> FingerprintFiles(test::MachineBuilder& builder, std::vector<std::string>& notes) {
  const auto machine = builder.Load();
  Recording recording;
  {
    const platform::ScopedBackends scope(machine->backends());
    const RecordingBackends recorders(recording);
    static_cast<void>(fingerprint::ComputeHardwareFingerprint());
  }
  return MachineFiles(recording, notes);
}

// A system disk numbered with four digits or more is a disk of the capture; one whose number no
// machine folder can hold is named in a note, not dropped silently.
TEST(CaptureHardware, DiskNumbersTakeEveryDigit) {
  Recording recording;
  for (const char* name : {"PhysicalDrive1000", "PhysicalDrive4294967295", "PhysicalDrive4294967296"}) {
    const std::u16string lower = LowerAscii(ToUtf16(name));
    recording.device_names[lower] = ToUtf16(name);
    Device& device = recording.devices[lower];
    device.opens.push_back({0, platform::kErrorSuccess});
    DeviceRequest query;
    query.code = platform::kIoctlStorageQueryProperty;
    query.output = {1, 2, 3};
    device.requests.push_back(query);
  }
  std::vector<std::string> notes;
  const std::vector<MachineFile> files = HardwareFiles(recording, notes);
  EXPECT_TRUE(Holds(files, "disks/1000/descriptor.bin"));
  EXPECT_TRUE(Holds(files, "disks/4294967295/descriptor.bin"));
  EXPECT_EQ(notes, (std::vector<std::string>{"not kept: the disk PhysicalDrive4294967296, whose number no machine "
                                             "folder can hold (at most 4294967295)"}));
}

// The kernel's pair of firmware files is taken by the machine where smbios.bin would be refused
// (an SMBIOS major version of 0 or 10, an empty table); a capture writes no table that its replay
// refuses, but notes it, and the capture loads.
TEST(CaptureHardware, AFirmwareTableTheMachineCannotHoldIsNotedNotWritten) {
  const auto entry_point2 = [](std::uint8_t major, std::uint16_t length) {
    Bytes entry(0x1F, 0);
    std::memcpy(entry.data(), "_SM_", 4);
    entry[5] = 0x1F;
    entry[6] = major;
    entry[7] = 4;
    std::memcpy(entry.data() + 16, "_DMI_", 5);
    entry[22] = static_cast<std::uint8_t>(length);
    entry[23] = static_cast<std::uint8_t>(length >> 8);
    return entry;
  };
  Bytes entry_point3(0x18, 0);
  std::memcpy(entry_point3.data(), "_SM3_", 5);
  entry_point3[6] = 0x18;
  entry_point3[7] = 3;
  entry_point3[8] = 2;
  test::Put32(entry_point3, 12, 0x10000);
  const Bytes table = test::FullTable();
  const auto table_length = static_cast<std::uint16_t>(table.size());
  struct Case {
    const char* what;
    Bytes entry_point, dmi;
    bool written;
  };
  const Case cases[] = {
      {"SMBIOS 2.4", entry_point2(2, table_length), table, true},
      {"major version 0", entry_point2(0, table_length), table, false},
      {"major version 10", entry_point2(10, table_length), table, false},
      {"a table length of 0", entry_point2(2, 0), table, false},
      {"an empty DMI", entry_point3, {}, false},
  };
  for (const Case& c : cases) {
    test::MachineBuilder builder;
    test::WriteBytes(builder.folder() / "firmware/smbios_entry_point", c.entry_point);
    test::WriteBytes(builder.folder() / "firmware/DMI", c.dmi);
    std::vector<std::string> notes;
    const std::vector<MachineFile> files = FingerprintFiles(builder, notes);
    EXPECT_EQ(Holds(files, "firmware/smbios.bin"), c.written) << c.what;
    const bool noted = std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
      return note.starts_with("not kept: the firmware table the system answered, which a machine folder cannot hold");
    });
    EXPECT_EQ(noted, !c.written) << c.what;
    const test::TempFolder folder;
    WriteCapture(folder.path() / "capture", files, notes);
    EXPECT_NO_THROW(platform::emulated::EmulatedMachine(folder.path() / "capture")) << c.what;
  }
}

// A device that failed to open on the captured system fails the same way on the replay.
TEST(CaptureHardware, AFailedDeviceOpenIsKeptAsFailed) {
  test::MachineBuilder builder;
  test::WriteText(builder.folder() / "devices/Scsi0/open.error", "21\n");
  test::WriteText(builder.folder() / "devices/PhysicalDrive0/2D1400.error", "50\n");
  test::WriteText(builder.folder() / "system.txt", "SystemVolume=\\\\?\\Volume{1}\\\nSystemDisk=0\n");
  std::vector<std::string> notes;
  const std::vector<MachineFile> files = FingerprintFiles(builder, notes);
  const auto error = std::find_if(files.begin(), files.end(),
                                  [](const MachineFile& file) { return file.path == "devices/Scsi0/open.error"; });
  ASSERT_NE(error, files.end());
  EXPECT_EQ(error->bytes, test::BytesOf("21\n"));
  const test::TempFolder folder;
  WriteCapture(folder.path() / "capture", files, notes);
  const platform::emulated::EmulatedMachine replay(folder.path() / "capture");
  platform::DeviceHandle device = nullptr;
  EXPECT_EQ(replay.backends().devices->CreateFileW(u"\\\\.\\Scsi0:", 0, 0, 3, 0, device), 21u);
}

// A folder that --machine would refuse is not written into, nor one that is a link.
TEST(CaptureFolder, FoldersTheMachineLoaderRefusesAreRefused) {
  const test::TempFolder work;
  std::vector<std::pair<std::string, std::string>> cases = {
      {(work.path() / "a\"quote").string(), "holds a double quote, which no Windows path can hold"},
  };
#if !defined(_WIN32)
  cases.push_back({(work.path() / "not\xFFtext").string(), "is not UTF-8 text"});
  std::filesystem::create_symlink(work.path(), work.path() / "link");
  cases.push_back({(work.path() / "link").string(), "is a link; name a new or empty folder"});
#endif
  for (const auto& [folder, message] : cases) {
    try {
      static_cast<void>(CheckCaptureFolder(folder, ""));
      ADD_FAILURE() << folder << " was accepted";
    } catch (const tools::ToolError& refused) {
      EXPECT_NE(std::string(refused.what()).find(message), std::string::npos) << refused.what();
    }
  }
}

}  // namespace
}  // namespace vtx::inspect::capture
