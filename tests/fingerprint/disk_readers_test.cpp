#include "fingerprint/disk_serial_readers.h"

#include "fingerprint/system_disk.h"

#include <cstring>

#include <gtest/gtest.h>

#include "hardware_fixtures.h"
#include "machine_builder.h"
#include "platform/backends.h"
#include "recording_devices.h"

namespace vtx::fingerprint {
namespace {

using platform::Status;
using test::Bytes;
using test::RecordingDevices;

constexpr std::uint32_t kWindows7 = 0x1DB10106;   // 6.1.7601
constexpr std::uint32_t kWindows8 = 0x23F00206;   // 6.2.9200
constexpr std::uint32_t kReadWrite = 0xC0000000;  // generic read and write

// Builds a storage query reply: a 40-byte header, the serial text, then one zero byte. The 32-bit
// field at 24 holds the offset of the serial and the one at 4 the size of the whole reply, so
// tests can overwrite either to make a malformed case.
Bytes Descriptor(std::string_view serial) {
  // Sized at once and the serial copied by hand: GCC 12 warns falsely of bounds when it inlines
  // the insertion of a range at the end.
  Bytes descriptor(40 + serial.size() + 1, 0);
  test::Put32(descriptor, 0, 40);
  test::Put32(descriptor, 24, 40);
  // The terminator needs no write of its own, because the vector starts out zeroed and is one byte
  // longer than the serial.
  if (!serial.empty()) std::memcpy(descriptor.data() + 40, serial.data(), serial.size());
  test::Put32(descriptor, 4, static_cast<std::uint32_t>(descriptor.size()));
  return descriptor;
}

// Answers each request alike, whatever its code. The status and bytes are captured by value, so
// the answer stays valid after the caller's temporaries are gone. The bytes must fit the reader's
// output area; the largest reply used here is 4096 bytes, exactly what the storage query asks for.
RecordingDevices::Answer Reply(Status status, Bytes bytes) {
  return [status, bytes](const RecordingDevices::Request&, std::uint8_t* output, std::uint32_t& returned) {
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes; the failing replies take this path.
    if (!bytes.empty()) std::memcpy(output, bytes.data(), bytes.size());
    returned = static_cast<std::uint32_t>(bytes.size());
    return status;
  };
}

// SMART_GET_VERSION with a device map, then an IDENTIFY reply carrying `field`.
RecordingDevices::Answer Smart(std::uint8_t device_map, std::string_view field, std::size_t identify_at = 16) {
  Bytes identify = test::IdentifyBlock(field);
  return [device_map, identify, identify_at](const RecordingDevices::Request& request, std::uint8_t* output,
                                             std::uint32_t& returned) {
    if (request.code == 0x74080) {
      output[3] = device_map;
      returned = 24;
      return platform::kErrorSuccess;
    }
    // Any code other than the version query gets the IDENTIFY block, placed behind the 16 bytes
    // that come first in the reply.
    std::memcpy(output + identify_at, identify.data(), identify.size());
    returned = static_cast<std::uint32_t>(identify_at + identify.size());
    return platform::kErrorSuccess;
  };
}

// Member order matters: `scope` holds pointers to `devices` and `version`, so it is declared last,
// built after them and destroyed before them.
struct Fixture {
  explicit Fixture(std::uint32_t windows_version = kWindows7)
      : version(windows_version), scope({.devices = &devices, .system_volume = &this->version}) {}
  RecordingDevices devices;
  test::FixedVersion version;
  platform::ScopedBackends scope;
};

TEST(StorageQueryReader, OpensWithoutRightsSendsAZeroQueryAndDecodesBeforeWindows8) {
  struct Case {
    std::uint32_t version;
    Bytes descriptor;
    Status status;
    std::string text;
    const char* why;
  };
  // An offset of 0 stands for a disk that reports no serial, which differs from an offset leading
  // to an empty string.
  Bytes no_serial = Descriptor("");
  test::Put32(no_serial, 24, 0);
  Bytes offset_outside = Descriptor("X");
  // 40 header bytes, one character and the terminator make 42, so offset 42 is the first one past
  // the reply and tests the exact edge of the range check.
  test::Put32(offset_outside, 24, 42);  // the reply is 42 bytes
  // A serial that fills the area to its last byte with no zero byte behind it.
  Bytes full_area(4096, 'S');
  test::Put32(full_area, 0, 40);
  test::Put32(full_area, 4, 4096);
  test::Put32(full_area, 24, 40);
  // Swapping exchanges the two characters of each pair, and an odd last character is paired with
  // the terminator. "S3Z9-NB0K" therefore becomes "3S9ZN-0B" followed by a zero and the K, and the
  // text ends before the K. The full area holds 4096 - 40 = 4056 characters, an even count of
  // equal letters, so swapping leaves it unchanged.
  const Case cases[] = {
      {kWindows7, Descriptor("2020575744"), 0, "WW", "6.1: \"  WWD\" decoded, swapped (the D behind the NUL), trimmed"},
      {kWindows8, Descriptor("2020575744"), 0, "2020575744", "6.2: the same text taken unchanged"},
      {0x0000000A, Descriptor("  S3Z9NB0K  "), 0, "S3Z9NB0K", "10.0: plain text trimmed"},
      {kWindows7, Descriptor("S3Z9-NB0K"), 0, "3S9ZN-0B", "6.1, not hexadecimal: verbatim and swapped"},
      {kWindows7, no_serial, 13, "previous", "no serial offset: 13, text untouched"},
      {kWindows7, offset_outside, 13, "previous", "an offset at the end of the reply: 13"},
      {kWindows7, Descriptor("5 57"), 0, "WP", "6.1: a blank is the digit 0, 50 57 decoded and swapped"},
      {kWindows8, Descriptor("5 57"), 0, "5 57", "6.2: the blank stays a blank"},
      {0x0000000A, full_area, 0, std::string(4056, 'S'), "10.0: a serial up to the end of the area ends there"},
      {kWindows7, full_area, 0, std::string(4056, 'S'), "6.1: the same serial, no hexadecimal, swapped in pairs"},
  };
  for (const Case& c : cases) {
    Fixture f(c.version);
    f.devices.answer = Reply(0, c.descriptor);
    // A recognisable starting value tells a text left untouched on failure from one that was
    // cleared.
    std::string text = "previous";
    EXPECT_EQ(ReadSerialByStorageQuery(3, text), c.status) << c.why;
    EXPECT_EQ(text, c.text) << c.why;
    // ASSERT rather than EXPECT, since the lines below index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(f.devices.opens.size(), 1u);
    EXPECT_EQ(f.devices.opens[0].path, u"\\\\.\\PhysicalDrive3");
    EXPECT_EQ(f.devices.opens[0].access, 0u) << "no access rights, so it works for every user";
    EXPECT_EQ(f.devices.opens[0].share, 3u);
    EXPECT_EQ(f.devices.opens[0].disposition, 3u);
    ASSERT_EQ(f.devices.requests.size(), 1u);
    EXPECT_EQ(f.devices.requests[0].code, 0x2D1400u);
    EXPECT_EQ(f.devices.requests[0].input, Bytes(12, 0));
    EXPECT_EQ(f.devices.requests[0].output_size, 4096u);
    EXPECT_EQ(f.devices.closes, 1);
  }
}

// The raw text is the same for both versions, while `decoded` tells whether the hexadecimal and
// swapping step was applied to it.
TEST(StorageQueryReader, TracesTheRawSerialTextBesideTheDecodedOne) {
  struct Case {
    std::uint32_t version;
    std::string text;
    bool decoded;
  };
  const Case cases[] = {
      {kWindows7, "WW", true},
      {kWindows8, "2020575744", false},
  };
  for (const Case& c : cases) {
    Fixture f(c.version);
    f.devices.answer = Reply(0, Descriptor("2020575744"));
    std::string text;
    StorageQueryTrace trace;
    EXPECT_EQ(ReadSerialByStorageQueryTraced(3, text, trace), 0u);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(trace.reached);
    EXPECT_EQ(trace.raw, "2020575744") << "as the descriptor holds it";
    EXPECT_EQ(trace.decoded, c.decoded);
    EXPECT_EQ(trace.serial_offset, 40u);
  }
}

// The low bit of the disk number picks the drive/head byte, 0xA0 or 0xB0, and bit 4 + disk of the
// map picks the command. For disk 1 that is bit 5: map 0x20 has it set and gives 0xA1, map 0x02
// has it clear and gives 0xEC.
TEST(SmartIdentifyReader, AddressesTheDiskAndPicksTheCommandFromTheDeviceMap) {
  struct Case {
    std::uint32_t disk;
    std::uint8_t map;
    std::uint8_t drive_head;
    std::uint8_t command;
  };
  const Case cases[] = {
      {0, 0x01, 0xA0, 0xEC},  // an ATA disk, master
      {1, 0x02, 0xB0, 0xEC},  // odd disks are the slave
      {1, 0x20, 0xB0, 0xA1},  // bit 4 + 1 set: an ATAPI device, IDENTIFY PACKET DEVICE
      {5, 0xFF, 0xB0, 0xEC},  // bit 9 lies outside the map: clear
  };
  for (const Case& c : cases) {
    Fixture f;
    f.devices.answer = Smart(c.map, "WD-WCC4E1234567");
    std::string text;
    ASSERT_EQ(ReadSerialBySmartIdentify(c.disk, text), 0u);
    EXPECT_EQ(text, "WD-WCC4E1234567");
    EXPECT_EQ(f.devices.opens.at(0).access, kReadWrite);
    ASSERT_EQ(f.devices.requests.size(), 2u);
    EXPECT_EQ(f.devices.requests[0].code, 0x74080u);
    EXPECT_TRUE(f.devices.requests[0].input.empty());
    EXPECT_EQ(f.devices.requests[0].output_size, 24u);
    Bytes expected(32, 0);
    // The size is a little-endian 32-bit number, so a 2 in byte 1 means 0x200 = 512. With the 16
    // leading bytes this accounts for the output size of 528 checked below.
    expected[1] = 2;  // cBufferSize 512
    expected[5] = 1;  // sector count
    expected[9] = c.drive_head;
    expected[10] = c.command;
    expected[12] = static_cast<std::uint8_t>(c.disk);
    EXPECT_EQ(f.devices.requests[1].code, 0x7C088u);
    EXPECT_EQ(f.devices.requests[1].input, expected) << "disk " << c.disk;
    EXPECT_EQ(f.devices.requests[1].output_size, 528u);
    EXPECT_EQ(f.devices.closes, 1);
  }
}

// One fixture serves both calls, so the counts are totals: the refused disk 16 adds nothing, and
// the single request and close belong to disk 0.
TEST(SmartIdentifyReader, RefusesDisk16AndAnEmptyDeviceMap) {
  Fixture f;
  f.devices.answer = Smart(0x00, "X");
  std::string text = "previous";
  EXPECT_EQ(ReadSerialBySmartIdentify(16, text), 1168u);
  EXPECT_TRUE(f.devices.opens.empty()) << "disk 16 is refused before anything is opened";
  EXPECT_EQ(ReadSerialBySmartIdentify(0, text), 1168u);
  EXPECT_EQ(f.devices.requests.size(), 1u) << "no IDENTIFY after an empty device map";
  EXPECT_EQ(text, "previous");
  EXPECT_EQ(f.devices.closes, 1);
}

// The map is empty here as well, yet the second request is still sent, unlike in
// ReadSerialBySmartIdentify. The input carries just the command byte; disk 16 shows in the device
// path and not in the request.
TEST(SmartCommandReader, SendsOnlyTheCommandAndIgnoresTheDeviceMap) {
  Fixture f;
  f.devices.answer = Smart(0x00, "  Z1D2E3  ");
  std::string text;
  ASSERT_EQ(ReadSerialBySmartCommand(16, text), 0u);
  EXPECT_EQ(text, "Z1D2E3");
  EXPECT_EQ(f.devices.opens.at(0).path, u"\\\\.\\PhysicalDrive16") << "no limit on the disk number";
  ASSERT_EQ(f.devices.requests.size(), 2u);
  Bytes expected(33, 0);
  expected[10] = 0xEC;
  EXPECT_EQ(f.devices.requests[1].input, expected);
  EXPECT_EQ(f.devices.requests[1].output_size, 528u);
}

TEST(ScsiMiniportReader, TriesTarget0Then1AndReadsTheSerialAtByte64) {
  Fixture f;
  const Bytes identify = test::IdentifyBlock("9VMABCDE");
  f.devices.answer = [&](const RecordingDevices::Request& request, std::uint8_t* output, std::uint32_t& returned) {
    // Byte 40 of the input is the target. Failing target 0 makes the reader go on to target 1, and
    // the error 1117 must not reach the caller.
    if (request.input.at(40) == 0) return Status{1117};
    // The block starts at 44 and an IDENTIFY block keeps its serial at byte 20, which puts the
    // text at byte 64 of the reply.
    std::memcpy(output + 44, identify.data(), identify.size());
    returned = 556;
    return Status{0};
  };
  std::string text;
  ASSERT_EQ(ReadSerialByScsiMiniport(2, text), 0u);
  EXPECT_EQ(text, "9VMABCDE");
  EXPECT_EQ(f.devices.opens.at(0).path, u"\\\\.\\Scsi2:");
  EXPECT_EQ(f.devices.opens.at(0).access, kReadWrite);
  ASSERT_EQ(f.devices.requests.size(), 2u);
  // A 28-byte header followed by the 32-byte command input: the command sits at 28 + 10 = 38 and
  // the target at 28 + 12 = 40. The length at 24 is 16 + 512 = 528, and with the header that makes
  // the 556 bytes of output.
  Bytes expected(60, 0);
  expected[0] = 28;
  std::memcpy(expected.data() + 4, "SCSIDISK", 8);
  test::Put32(expected, 12, 5000);
  test::Put32(expected, 16, 0x1B0501);
  test::Put32(expected, 24, 528);
  expected[38] = 0xEC;
  EXPECT_EQ(f.devices.requests[0].input, expected);
  expected[40] = 1;
  EXPECT_EQ(f.devices.requests[1].input, expected);
  EXPECT_EQ(f.devices.requests[1].code, 0x4D008u);
  EXPECT_EQ(f.devices.requests[1].output_size, 556u);
}

// Both targets failing: the answer is the error of the last attempt, target 1's.
TEST(ScsiMiniportReader, BothTargetsFailingAnswerTheLastAttemptsError) {
  Fixture f;
  f.devices.answer = [](const RecordingDevices::Request& request, std::uint8_t*, std::uint32_t&) {
    return request.input.at(40) == 0 ? Status{1117} : Status{31};
  };
  std::string text = "previous";
  EXPECT_EQ(ReadSerialByScsiMiniport(0, text), 31u);
  EXPECT_EQ(text, "previous");
  EXPECT_EQ(f.devices.requests.size(), 2u);
}

// The readers share one signature, so a table of function pointers holds them all to the same
// contract: the port's error comes back unchanged and the text is not touched.
TEST(DiskReaders, LeaveTheTextAndAnswerTheErrorWhenAStepFails) {
  using Reader = Status (*)(std::uint32_t, std::string&);
  const Reader readers[] = {ReadSerialByStorageQuery, ReadSerialBySmartIdentify, ReadSerialBySmartCommand,
                            ReadSerialByScsiMiniport};
  for (const Reader reader : readers) {
    {
      Fixture f;
      f.devices.open_result = 5;
      std::string text = "previous";
      EXPECT_EQ(reader(0, text), 5u);
      EXPECT_EQ(text, "previous");
    }
    {
      Fixture f;
      f.devices.answer = Reply(31, {});
      std::string text = "previous";
      EXPECT_EQ(reader(0, text), 31u);
      EXPECT_EQ(text, "previous");
      // This also covers the miniport reader, which may try two targets but has one handle to
      // close.
      EXPECT_EQ(f.devices.closes, 1) << "closed on the failing path too";
    }
  }
}

// A system volume whose GUID path is answered with any number of trailing backslashes.
class VolumeWithBackslashes final : public platform::SystemVolumePort {
 public:
  explicit VolumeWithBackslashes(std::u16string name) : name_(std::move(name)) {}
  std::uint32_t GetVersion() override { return kWindows7; }
  platform::Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t) override {
    return Copy(u"C:\\Windows\\system32", buffer);
  }
  platform::Status GetVolumePathNameW(const char16_t*, char16_t* buffer, std::uint32_t) override {
    return Copy(u"C:\\", buffer);
  }
  platform::Status GetVolumeNameForVolumeMountPointW(const char16_t*, char16_t* buffer, std::uint32_t) override {
    return Copy(name_, buffer);
  }

 private:
  static platform::Status Copy(std::u16string_view text, char16_t* buffer) {
    std::copy(text.begin(), text.end(), buffer);
    // A string view carries no terminator, so the closing zero is written separately.
    buffer[text.size()] = u'\0';
    return platform::kErrorSuccess;
  }
  std::u16string name_;
};

// Windows takes a volume path ending in a backslash as the root directory of the volume, not the
// volume device, so the backslashes have to go before the open. `volume_name` must still show the
// answer as it came.
TEST(SystemDisk, OpensTheVolumeWithoutAnyOfItsTrailingBackslashes) {
  const std::u16string volume = u"\\\\?\\Volume{7c1a5f02-3b2e-4d6f-9a80-1c2d3e4f5a6b}";
  for (const std::u16string& answered : {volume, volume + u"\\", volume + u"\\\\", volume + u"\\\\\\"}) {
    RecordingDevices devices;
    VolumeWithBackslashes volumes(answered);
    platform::ScopedBackends scope({.devices = &devices, .system_volume = &volumes});
    Bytes number(12, 0);
    // The disk number is the second 32-bit field of the reply. Starting `disk` at 77 proves that
    // the 3 was really written.
    test::Put32(number, 4, 3);
    devices.answer = Reply(0, number);
    std::uint32_t disk = 77;
    SystemDiskSteps steps;
    ASSERT_EQ(GetSystemDiskNumber(disk, &steps), 0u) << answered.size();
    EXPECT_EQ(disk, 3u);
    EXPECT_EQ(steps.volume_name, answered);
    EXPECT_EQ(steps.opened, volume) << answered.size() - volume.size() << " trailing backslashes";
    ASSERT_EQ(devices.opens.size(), 1u);
    EXPECT_EQ(devices.opens[0].path, volume);
  }
}

// The same readers on an emulated machine, as a support engineer describes its disk.
TEST(DiskReaders, ReadTheEmulatedDiskAndOnlyTheStorageQueryWorksWithoutAdministratorRights) {
  for (const bool administrator : {true, false}) {
    test::MachineBuilder builder;
    test::WriteText(builder.folder() / "system.txt",
                    std::string("WindowsVersion=6.1.7601\nAdministrator=") + (administrator ? "yes" : "no") + "\n");
    test::WriteBytes(builder.folder() / "disks/0/identify.bin", test::IdentifyBlock("WD-WCC4E1234567"));
    // On 6.1 the storage query decodes these digits to "DWW-CCE4214365 7" plus blanks; swapping
    // each pair gives "WD-WCC4E1234567", and trimming removes the rest. The result thus matches
    // the serial in identify.bin.
    test::WriteText(builder.folder() / "disks/0/serial.txt", "4457572d43434534323134333635203720202020\n");
    // The files must be in place before Load, and `machine` must outlive the scope that installs
    // its backends.
    const auto machine = builder.Load();
    platform::ScopedBackends scope(machine->backends());
    std::string texts[4];
    const Status statuses[4] = {ReadSerialByStorageQuery(0, texts[0]), ReadSerialBySmartIdentify(0, texts[1]),
                                ReadSerialBySmartCommand(0, texts[2]), ReadSerialByScsiMiniport(0, texts[3])};
    EXPECT_EQ(statuses[0], 0u);
    EXPECT_EQ(texts[0], "WD-WCC4E1234567");
    for (int i = 1; i < 4; ++i) {
      // These three ask for read and write access, which an ordinary user is denied with error 5;
      // their texts then keep the empty value they started with.
      EXPECT_EQ(statuses[i], administrator ? 0u : 5u) << "reader " << i;
      EXPECT_EQ(texts[i], administrator ? "WD-WCC4E1234567" : "") << "reader " << i;
    }
  }
}

}  // namespace
}  // namespace vtx::fingerprint
