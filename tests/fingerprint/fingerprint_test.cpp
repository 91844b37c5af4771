#include "fingerprint/fingerprint_computation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fingerprint/choose_disk_serial.h"
#include "fingerprint/fingerprint_explanation.h"
#include "fingerprint/smbios_file_report.h"
#include "hardware_fixtures.h"
#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::fingerprint {
namespace {

using test::Bytes;

TEST(ChooseDiskSerial, TakesTheMajorityAndTiesGoToTheEarlierReader) {
  struct Case {
    DiskSerialTexts texts;
    std::string expected;
  };
  const Case cases[] = {
      {{"P", "Q", "Q", ""}, "Q"},
      {{"P", "Q", "", ""}, "P"},
      {{"", "", "", ""}, ""},
      {{"", "B", "A", "A"}, "A"},
      {{"a", "A", "A", "a"}, "a"},  // case matters; two each, the earlier wins
      {{"a", "A", "A", ""}, "A"},   // case matters: "a" has one vote, "A" two
      {{"sn-1", "SN-1", "Sn-1", "SN-1"}, "SN-1"},
      {{"", "", "", "S"}, "S"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseDiskSerial(c.texts), c.expected);
}

// A machine whose system volume lies on disk 1 and whose firmware table is the full fixture.
struct FullMachine {
  explicit FullMachine(bool disk = true, bool firmware = true, bool administrator = true) {
    test::WriteText(
        builder.folder() / "system.txt",
        std::string("WindowsVersion=10.0.19045\nSystemVolume=\\\\?\\Volume{7c1a5f02-3b2e-4d6f-9a80-1c2d3e4f5a6b}\\\n"
                    "SystemDisk=1\nAdministrator=") +
            (administrator ? "yes" : "no") + "\n");
    if (disk) {
      test::WriteBytes(builder.folder() / "disks/1/identify.bin", test::IdentifyBlock("WD-WCC4E1234567"));
      test::WriteText(builder.folder() / "disks/1/serial.txt", "     WD-WCC4E1234567");
      test::WriteBytes(builder.folder() / "disks/0/identify.bin", test::IdentifyBlock("OTHER-DISK"));
    }
    if (firmware) test::WriteBytes(builder.folder() / "firmware/smbios.bin", test::RsmbAnswer(2, 8, test::FullTable()));
    machine = builder.Load();
  }
  test::MachineBuilder builder;
  std::unique_ptr<platform::emulated::EmulatedMachine> machine;
};

TEST(FingerprintComposition, HashesTheVotedSerialAndTheFourteenTextsThenUuidAndProcessorId) {
  FullMachine m;
  platform::ScopedBackends scope(m.machine->backends());
  const FingerprintComputation c = ComputeHardwareFingerprint();
  EXPECT_EQ(c.system_disk_status, 0u);
  EXPECT_EQ(c.disk_number, 1u);
  EXPECT_EQ(c.system_disk_steps.opened, u"\\\\?\\Volume{7c1a5f02-3b2e-4d6f-9a80-1c2d3e4f5a6b}")
      << "opened without its trailing backslash";
  EXPECT_EQ(c.reader_texts,
            (DiskSerialTexts{"WD-WCC4E1234567", "WD-WCC4E1234567", "WD-WCC4E1234567", "WD-WCC4E1234567"}));
  EXPECT_EQ(c.disk_serial, "WD-WCC4E1234567");
  EXPECT_EQ(HexText(c.parts),
            "D275B184C32475BCC8CD37A69B12E78C"
            "0198F79616917B635D873E896C20A1C6");
  EXPECT_EQ(HexText(c.combined), "61024735125428DC95D3424432A1D5D4");
}

TEST(FingerprintComposition, EachPartIsZeroWithoutInputAndAnEmptyTableStillGivesInput) {
  {
    FullMachine m(true, false);
    platform::ScopedBackends scope(m.machine->backends());
    const FingerprintComputation c = ComputeHardwareFingerprint();
    EXPECT_EQ(HexText(c.parts), "D275B184C32475BCC8CD37A69B12E78C00000000000000000000000000000000");
    EXPECT_EQ(HexText(c.combined), "6C5EA01E8459FC0E809253F3D1E9B86F");
  }
  {
    FullMachine m(false, false);
    test::WriteBytes(m.builder.folder() / "firmware/smbios.bin", test::RsmbAnswer(2, 8, test::SmbiosTable({})));
    const auto machine = m.builder.Load();
    platform::ScopedBackends scope(machine->backends());
    const FingerprintComputation c = ComputeHardwareFingerprint();
    EXPECT_FALSE(c.disk_input);
    EXPECT_TRUE(c.firmware_input);
    EXPECT_EQ(HexText(c.parts),
              "00000000000000000000000000000000"
              "1681FFC6E046C7AF98C9E6C232A3FE0A")
        << "the digest of 24 zero bytes: UUID and processor ID";
  }
  {
    FullMachine m(false, false);
    platform::ScopedBackends scope(m.machine->backends());
    const FingerprintComputation c = ComputeHardwareFingerprint();
    EXPECT_EQ(HexText(c.parts), std::string(64, '0'));
    EXPECT_EQ(HexText(c.combined), "70BC8F4B72A86921468BF8E8441DCE51") << "always computed, also over zeros";
  }
}

TEST(FingerprintComposition, WithoutAdministratorRightsTheStorageQueryAloneDecides) {
  FullMachine m(true, true, false);
  platform::ScopedBackends scope(m.machine->backends());
  const FingerprintComputation c = ComputeHardwareFingerprint();
  EXPECT_EQ(c.reader_status, (std::array<platform::Status, 4>{0, 5, 5, 5}));
  EXPECT_EQ(c.disk_serial, "WD-WCC4E1234567");
}

TEST(FingerprintComposition, AFailedSystemDiskLookupAsksDisk0) {
  FullMachine m;
  test::WriteText(m.builder.folder() / "system.txt", "WindowsVersion=10.0.19045\n");
  const auto machine = m.builder.Load();
  platform::ScopedBackends scope(machine->backends());
  const FingerprintComputation c = ComputeHardwareFingerprint();
  EXPECT_EQ(c.system_disk_status, 2u) << "no system volume on this machine";
  EXPECT_EQ(c.disk_number, 0u);
  EXPECT_EQ(c.disk_serial, "OTHER-DISK");
}

TEST(FirmwareDigestInput, HasNoSeparators) {
  SmbiosIdentity a, b;
  a.system_serial_number = "XY";
  a.baseboard_serial_number = "Z";
  b.system_serial_number = "X";
  b.baseboard_serial_number = "YZ";
  EXPECT_EQ(FirmwareDigestInput(a), FirmwareDigestInput(b));
  a.status = 2;
  EXPECT_EQ(FirmwareDigestInput(a), "XYZ") << "no UUID and processor ID without a table";
}

TEST(Explanation, ComputesWhatTheFingerprintComputesAndFlagsPlaceholders) {
  test::MachineBuilder builder;
  test::WriteText(builder.folder() / "system.txt", "WindowsVersion=10.0.19045\n");
  test::WriteBytes(builder.folder() / "disks/0/identify.bin", test::IdentifyBlock("00000000"));
  test::WriteBytes(
      builder.folder() / "firmware/smbios.bin",
      test::RsmbAnswer(
          2, 8,
          test::SmbiosTable({
              test::SmbiosStructure(1, 0x1B).String(7, "System Serial Number").Put(8, Bytes(16, 0xFF)),
              test::SmbiosStructure(2, 0x0F).String(7, "To Be Filled By O.E.M.").String(8, "NOT-A-PLACEHOLDER"),
              test::SmbiosStructure(17, 0x28).String(0x18, "Unknown"),
              test::SmbiosStructure(17, 0x28).String(0x18, "Unknown"),
          })));
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  const FingerprintExplanation explanation = ExplainHardwareFingerprint();
  const FingerprintComputation again = ComputeHardwareFingerprint();
  EXPECT_EQ(explanation.computation.parts, again.parts);
  EXPECT_EQ(explanation.fingerprint, HexText(again.parts));
  EXPECT_EQ(explanation.combined, HexText(again.combined));
  std::vector<std::string> flagged;
  for (const PlaceholderFlag& flag : explanation.placeholders)
    flagged.push_back(flag.field + (flag.device ? " of device " + std::to_string(*flag.device) : ""));
  // Each memory device's serial is flagged on its own, with the device's handle.
  EXPECT_EQ(flagged, (std::vector<std::string>{"disk serial", "system serial number", "baseboard serial number",
                                               "memory serial numbers of device 2", "memory serial numbers of device 3",
                                               "system UUID", "processor ID"}));
}

TEST(Placeholders, KnowTheKindsVendorsShip) {
  struct Case {
    const char* text;
    const char* reason;  // null: no placeholder
  };
  constexpr const char* kText = "a text firmware makers leave in place of a value";
  constexpr const char* kFill = "a text to be filled by the OEM";
  constexpr const char* kTemplate = "a template text naming the field it stands in for";
  constexpr const char* kOem = "an OEM template text";
  constexpr const char* kRun = "a run of consecutive digits";
  constexpr const char* kPrefixed = "a few letters and a long run of digits, as templates number serials";
  const Case cases[] = {
      {"To Be Filled By O.E.M.", kText},
      {"To Be Filled By O.E.M", kFill},
      {"To be filled by OEM", kFill},
      {"Filled By OEM", kFill},
      {"OEM To Be Filled", kFill},
      {"Filled", nullptr},  // a word of the text alone says nothing
      {"NULL", kText},
      {"null", kText},
      {"System Serial Number", kText},
      {"Type2 - Board Serial Number", kTemplate},
      {"Type1 - System Serial Number", kTemplate},
      {"Chassis Asset Tag", kTemplate},
      {"SerNum0", kTemplate},
      {"DIMM0 Part Number", kTemplate},
      {"Processor Serial", kTemplate},
      {"OEM_Define1", kOem},
      {"OEM Default string000", kOem},
      {"Default string1", kOem},
      {"987654321", kRun},
      {"9876543210", kRun},
      {"0123456789", kRun},
      {"1234567890", kRun},
      {"45678", kRun},
      {"4567", nullptr},  // too short to tell from a serial
      {"97531", nullptr},
      {"AAAAAA", "one character repeated"},
      {"S4EWNX0R123456A", nullptr},
      {"Board-SN-1234", nullptr},  // a real serial that names its kind
      {"OEM-7F3A", nullptr},
      {"SerNum0X", nullptr},
      {"", nullptr},
      // The fill-by-OEM family in every case and spacing, by its words rather than by a list.
      {"Fill By OEM", kFill},
      {"FILL BY OEM", kFill},
      {"TobefilledbyO.E.M.", kFill},
      {"to  be  filled  by  o.e.m.", kFill},
      {"To Be Filled By The O.E.M.", kFill},
      {"Filled in by OEM", kFill},
      {"OEM_Fill", kFill},
      {"Filled By", nullptr},  // names neither the OEM nor what is to be done
      {"Refill by OEM", nullptr},
      {"Fill By OEM 2", nullptr},
      // The whole text two to four letters of either case, then ten or more digits in any order.
      {"ATN1234567890", kPrefixed},
      {"SN0000000000", kPrefixed},
      {"ABC9876543210", kPrefixed},
      {"ABCD78901234567", kPrefixed},
      {"PS2312004871", kPrefixed},  // digits in no order
      {"MXL5281736492", kPrefixed},
      {"sn5281736492", kPrefixed},
      {"AbCd5281736492", kPrefixed},
      {"SN-0000000000", nullptr},  // a separator: not the form
      {"SN 5281736492", nullptr},
      {"ABC123456789", nullptr},     // nine digits
      {"ABCDE1234567890", nullptr},  // five letters
      {"A1234567890", nullptr},      // one letter
      {"PS2312004871X", nullptr},    // the digits do not end the text
      {"PS23120048 71", nullptr},
      {"CZC1234ABC", nullptr},
      {"\304\3265281736492", nullptr},  // Latin-1 letters, none in ASCII
  };
  for (const Case& c : cases) {
    const auto reason = PlaceholderReason(c.text);
    if (c.reason == nullptr) {
      EXPECT_FALSE(reason) << c.text << ": " << *reason;
    } else {
      EXPECT_EQ(reason.value_or("(none)"), c.reason) << c.text;
    }
  }
}

// The UUID's flag by the rules of its bytes, as stored.
TEST(Placeholders, KnowTheUuidsFirmwareLeaves) {
  struct Case {
    Bytes uuid;
    const char* reason;  // null: no placeholder
  };
  const auto with_tail = [](std::uint8_t fill, Bytes tail) {
    Bytes uuid(16 - tail.size(), fill);
    uuid.insert(uuid.end(), tail.begin(), tail.end());
    return uuid;
  };
  constexpr const char* kZeroTail = "all zero but a few bytes: only the tail set";
  constexpr const char* kFfTail = "all FF but a few bytes: only the tail set";
  constexpr const char* kWords = "counting 16-bit words: a default the firmware fills in";
  const Case cases[] = {
      {Bytes(16, 0x00), "all zero: no UUID, or none set"},
      {Bytes(16, 0xFF), "all FF: the UUID is not set"},
      {with_tail(0x00, {0x12, 0x34, 0x56, 0x78}), kZeroTail},
      {with_tail(0x00, {0x01}), kZeroTail},
      {with_tail(0xFF, {0x00, 0x1F, 0x6B, 0x02}), kFfTail},
      {with_tail(0x00, {0x0C, 0xC4, 0x7A, 0x12, 0xB3}), nullptr},  // five bytes set
      // 03000200-0400-0500-0006-000700080009 as SMBIOS 2.6 stores it, and as older tables do.
      {{0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09}, kWords},
      {{0x03, 0x00, 0x02, 0x00, 0x04, 0x00, 0x05, 0x00, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09}, kWords},
      // Low byte first, and counting over a carry.
      {{0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00}, kWords},
      {{0x00, 0xFE, 0x00, 0xFF, 0x01, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x05}, kWords},
      {{0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x0A}, nullptr},
      {{0x3C, 0x5E, 0x91, 0xA2, 0x7B, 0x04, 0x48, 0xD6, 0xA1, 0xF2, 0xC4, 0x7D, 0x09, 0xE8, 0xB3, 0x15}, nullptr},
  };
  for (const Case& c : cases) {
    SmbiosIdentity identity;
    std::copy(c.uuid.begin(), c.uuid.end(), identity.system_uuid.begin());
    identity.processor_id = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<PlaceholderFlag> flags = FindPlaceholders("", identity);
    const std::string uuid = HexText(identity.system_uuid);
    if (c.reason == nullptr) {
      EXPECT_TRUE(flags.empty()) << uuid << ": " << flags.front().reason;
    } else {
      ASSERT_EQ(flags.size(), 1u) << uuid;
      EXPECT_EQ(flags[0].field, "system UUID");
      EXPECT_EQ(flags[0].reason, c.reason) << uuid;
    }
  }
}

// A table of the kinds support sees: the vendor's counting UUID, "Fill By OEM", a numbered asset
// tag and a memory serial of a prefix and zeros, flagged where they are and hashed as they are.
TEST(Placeholders, FlagTheClassesOnATableAndHashThemUnchanged) {
  test::MachineBuilder builder;
  test::WriteText(builder.folder() / "system.txt", "WindowsVersion=10.0.19045\n");
  const Bytes uuid{0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09};
  test::WriteBytes(builder.folder() / "firmware/smbios.bin",
                   test::RsmbAnswer(2, 8,
                                    test::SmbiosTable({
                                        test::SmbiosStructure(1, 0x1B).String(7, "SYS-77Q2").Put(8, uuid),
                                        test::SmbiosStructure(2, 0x0F).String(7, "Fill By OEM"),
                                        test::SmbiosStructure(3, 0x15).String(8, "ATN1234567890"),
                                        test::SmbiosStructure(17, 0x28).String(0x18, "SN0000000000"),
                                    })));
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  const FingerprintExplanation explanation = ExplainHardwareFingerprint();
  std::vector<std::string> flagged;
  for (const PlaceholderFlag& flag : explanation.placeholders) flagged.push_back(flag.field + ": " + flag.value);
  EXPECT_EQ(flagged, (std::vector<std::string>{
                         "baseboard serial number: Fill By OEM", "chassis asset tag: ATN1234567890",
                         "memory serial numbers: SN0000000000", "system UUID: 00020003000400050006000700080009",
                         "processor ID: 0000000000000000"}));
  // MD5 of "SYS-77Q2" "Fill By OEM" "ATN1234567890" "SN0000000000", the UUID and eight zeros.
  EXPECT_EQ(explanation.fingerprint, std::string(32, '0') + "D2A644ED8A878CAEF1E73FBE7A30241B");
}

TEST(Placeholders, AreFlaggedPerMemoryDeviceAndChangeNothingHashed) {
  Bytes counting(16);
  for (std::uint8_t i = 0; i < 16; ++i) counting[i] = i;
  test::MachineBuilder builder;
  test::WriteText(builder.folder() / "system.txt", "WindowsVersion=10.0.19045\n");
  test::WriteBytes(
      builder.folder() / "firmware/smbios.bin",
      test::RsmbAnswer(2, 8,
                       test::SmbiosTable({
                           test::SmbiosStructure(1, 0x1B).String(7, "987654321").Put(8, counting),
                           test::SmbiosStructure(17, 0x28).String(0x18, "SerNum0").String(0x1A, "M-PART-1"),
                           test::SmbiosStructure(17, 0x28).String(0x18, "K9F2A7Q1").String(0x1A, "To be filled by OEM"),
                       })));
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  const FingerprintExplanation explanation = ExplainHardwareFingerprint();
  struct Flag {
    std::string field, value;
    std::optional<std::uint16_t> device;
    bool operator==(const Flag&) const = default;
  };
  std::vector<Flag> flags;
  for (const PlaceholderFlag& flag : explanation.placeholders) flags.push_back({flag.field, flag.value, flag.device});
  EXPECT_EQ(flags, (std::vector<Flag>{{"system serial number", "987654321", {}},
                                      {"memory part numbers", "To be filled by OEM", 2},
                                      {"memory serial numbers", "SerNum0", 1},
                                      {"system UUID", "000102030405060708090A0B0C0D0E0F", {}},
                                      {"processor ID", "0000000000000000", {}}}));
  // The texts, then the UUID and the processor ID, as they are: MD5 of
  // "987654321" "M-PART-1To be filled by OEM" "SerNum0K9F2A7Q1" 00 01 ... 0F and eight zero bytes.
  EXPECT_EQ(explanation.fingerprint, std::string(32, '0') + "1D8209F2DA0704BE41C16A0EA0334435");
  fingerprint::HardwareFingerprint cached{};
  GetHardwareFingerprint(nullptr, &cached);
  EXPECT_EQ(HexText(cached), explanation.fingerprint);
}

TEST(SmbiosFile, ReadsBothLayoutsAndRefusesOtherContent) {
  const Bytes table = test::FullTable();
  // dmidecode --dump-bin: an SMBIOS 2.8 entry point padded to 32 bytes, the table from there.
  Bytes dump = test::SmbiosEntryPoint2(0x1F, 8, table.size(), 32);
  dump.resize(32, 0);
  dump.insert(dump.end(), table.begin(), table.end());
  for (const Bytes& file : {test::RsmbAnswer(2, 8, table), dump}) {
    std::string error;
    const auto report = ReadSmbiosFile(file, error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->major, 2);
    EXPECT_EQ(report->minor, 8);
    EXPECT_EQ(report->structure_types, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 17, 17, 22, 39, 127}));
    EXPECT_EQ(HexText(report->firmware_digest), "0198F79616917B635D873E896C20A1C6");
  }
  Bytes truncated_dump = dump;
  truncated_dump.resize(dump.size() - 10);
  Bytes truncated_rsmb = test::RsmbAnswer(2, 8, table);
  truncated_rsmb.resize(truncated_rsmb.size() - 1);
  const std::pair<Bytes, std::string> refused[] = {
      {{}, "is empty"},
      {test::BytesOf("Windows Registry Editor Version 5.00\r\n"), "is neither"},
      {truncated_dump, "truncated"},
      {truncated_rsmb, "truncated"},
      {test::RsmbAnswer(1, 9, table), "SMBIOS 1.9"},
      {{0, 2, 8}, "too short"},
  };
  for (const auto& [file, message] : refused) {
    std::string error;
    EXPECT_FALSE(ReadSmbiosFile(file, error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vtx::fingerprint
