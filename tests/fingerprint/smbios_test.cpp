#include "fingerprint/smbios_identity.h"

#include <gtest/gtest.h>

#include "fingerprint/smbios_sources.h"
#include "fingerprint/smbios_table.h"
#include "hardware_fixtures.h"
#include "machine_builder.h"
#include "platform/backends.h"
#include "recording_devices.h"

namespace vtx::fingerprint {
namespace {

using test::Bytes;
using test::SmbiosStructure;

using platform::emulated::format::IdentityDriver;
using test::DriverReply;
using test::FullTable;
using test::InstalledDriver;
using test::kProcessorId;
using test::kUuid;
using test::PhysicalMemory;

TEST(SmbiosTable, FindsOccurrencesAndStringsInsideTheCopy) {
  const RawSmbiosTable table = CopySmbiosTable(FullTable(), 2, 7);
  std::size_t at = 0;
  ASSERT_EQ(FindSmbiosStructure(table.copy(), table.length, 17, 2, at), 0u);
  std::string text;
  ASSERT_EQ(GetSmbiosString(table.copy(), at, 1, text), 0u);
  EXPECT_EQ(text, "CD");
  EXPECT_EQ(FindSmbiosStructure(table.copy(), table.length, 17, 3, at), 1168u);
  EXPECT_EQ(FindSmbiosStructure(table.copy(), table.length, 127, 1, at), 0u) << "the end structure is found too";
  EXPECT_EQ(FindSmbiosStructure(table.copy(), 0, 1, 1, at), 87u);
  EXPECT_EQ(FindSmbiosStructure({}, 10, 1, 1, at), 87u);
  text = "previous";
  ASSERT_EQ(FindSmbiosStructure(table.copy(), table.length, 2, 1, at), 0u);
  EXPECT_EQ(GetSmbiosString(table.copy(), at, 0, text), 1168u) << "number 0 is no string";
  EXPECT_EQ(GetSmbiosString(table.copy(), at, 3, text), 1168u);
  EXPECT_EQ(text, "previous");
  EXPECT_EQ(GetSmbiosString(table.copy(), table.copy().size(), 1, text), 87u);
  EXPECT_EQ(ListSmbiosStructures(table.copy(), table.length).size(), 10u);
}

TEST(SmbiosTable, AStructureCutToItsFourHeaderBytesAtTheEndIsStillWalked) {
  // A system structure with no strings, then a processor structure of which only the header
  // lies inside the length.
  const RawSmbiosTable table = CopySmbiosTable(Bytes{1, 4, 0, 0, 0, 0, 4, 4, 0, 0}, 2, 7);
  EXPECT_EQ(ListSmbiosStructures(table.copy(), table.length), (std::vector<std::size_t>{0, 6}));
  std::size_t at = 0;
  ASSERT_EQ(FindSmbiosStructure(table.copy(), table.length, 4, 1, at), 0u);
  EXPECT_EQ(at, 6u);
  EXPECT_EQ(ListSmbiosStructures(table.copy(), 9), (std::vector<std::size_t>{0})) << "three bytes are no structure";
}

TEST(SmbiosTable, StringNumberZeroIsNoStringEvenInAStructureOfMoreThan255) {
  SmbiosStructure many(11, 5);
  for (int i = 1; i <= 257; ++i) many.String(4, std::string("S").append(std::to_string(i)));
  const RawSmbiosTable table = CopySmbiosTable(test::SmbiosTable({many}), 2, 7);
  std::string text = "previous";
  EXPECT_EQ(GetSmbiosString(table.copy(), 0, 0, text), 1168u);
  EXPECT_EQ(text, "previous");
  ASSERT_EQ(GetSmbiosString(table.copy(), 0, 255, text), 0u);
  EXPECT_EQ(text, "S255");
}

TEST(SmbiosTable, HostileTablesStayInsideTheCopy) {
  struct Case {
    Bytes table;
    const char* why;
  };
  const Case cases[] = {
      {{1, 0xFF, 0, 0, 'a', 'b'}, "a formatted length beyond the table"},
      {{1, 0x00, 0, 0, 1, 0x00, 0, 0}, "a formatted length of 0"},
      {{1, 0x08, 0, 0, 7, 7, 7, 7, 'S', 'N'}, "strings without their terminators"},
      {{1, 0x04, 0}, "fewer than four bytes"},
      {Bytes(3000, 0x01), "no zero byte anywhere"},
  };
  for (const Case& c : cases) {
    // Through the copy, as every source hands it over: the padding ends each walk.
    const RawSmbiosTable table = CopySmbiosTable(c.table, 2, 8);
    SmbiosIdentity identity;
    ExtractSmbiosIdentity(table, identity);
    std::size_t at = 0;
    EXPECT_NE(FindSmbiosStructure(table.copy(), table.length, 4, 1, at), 87u) << c.why;
    ListSmbiosStructures(table.copy(), table.length);
  }
}

TEST(SmbiosExtraction, ReadsEveryFieldOnlyWhereTheVersionHasIt) {
  struct Case {
    std::uint8_t major, minor;
    bool uuid, battery, v23;
  };
  const Case cases[] = {
      {2, 0, false, false, false}, {2, 1, true, true, false}, {2, 3, true, true, true}, {3, 0, true, true, true}};
  for (const Case& c : cases) {
    SmbiosIdentity identity;
    ExtractSmbiosIdentity(CopySmbiosTable(FullTable(), c.major, c.minor), identity);
    const std::string version = std::to_string(c.major) + "." + std::to_string(c.minor);
    EXPECT_EQ(identity.system_serial_number, "SYS-1234") << version;
    EXPECT_EQ(identity.baseboard_serial_number, "BB-5678") << version;
    EXPECT_EQ(identity.baseboard_asset_tag, "BB-TAG") << version;
    EXPECT_EQ(identity.chassis_serial_number, "CH-9012") << version;
    EXPECT_EQ(identity.chassis_asset_tag, "CH-TAG") << version;
    EXPECT_EQ(Bytes(identity.processor_id.begin(), identity.processor_id.end()), kProcessorId) << version;
    EXPECT_EQ(Bytes(identity.system_uuid.begin(), identity.system_uuid.end()), c.uuid ? kUuid : Bytes(16, 0))
        << version;
    EXPECT_EQ(identity.battery_serial_number, c.battery ? "BAT-1" : "") << version;
    EXPECT_EQ(identity.processor_serial_number, c.v23 ? "CPU-SN" : "") << version;
    EXPECT_EQ(identity.processor_asset_tag, c.v23 ? "CPU-TAG" : "") << version;
    EXPECT_EQ(identity.memory_part_numbers, c.v23 ? "ABCD" : "") << version << ": devices concatenated";
    EXPECT_EQ(identity.memory_serial_numbers, c.v23 ? "MS1MS2" : "") << version;
    EXPECT_EQ(identity.memory_asset_tags, c.v23 ? "MA1MA2" : "") << version;
    EXPECT_EQ(identity.power_supply_model_part_number, c.v23 ? "PSU-MODEL" : "") << version;
    EXPECT_EQ(identity.power_supply_serial_number, c.v23 ? "PSU-SN" : "") << version;
    EXPECT_EQ(identity.power_supply_asset_tag, c.v23 ? "PSU-TAG" : "") << version;
  }
}

TEST(SmbiosExtraction, TrimsStringsAndSkipsMissingOnes) {
  const Bytes table = test::SmbiosTable({
      SmbiosStructure(1, 0x19).String(7, "  \tPadded Serial \r\n"),
      SmbiosStructure(17, 0x1C).String(0x18, "S1"),                // no part number: string 0
      SmbiosStructure(17, 0x1C).String(0x1A, "P2").Byte(0x18, 9),  // a string number beyond its set
  });
  SmbiosIdentity identity;
  ExtractSmbiosIdentity(CopySmbiosTable(table, 2, 4), identity);
  EXPECT_EQ(identity.system_serial_number, "Padded Serial");
  EXPECT_EQ(identity.memory_part_numbers, "P2");
  EXPECT_EQ(identity.memory_serial_numbers, "S1");
  EXPECT_EQ(identity.baseboard_serial_number, "") << "no structure of the type: the field stays empty";
}

// Memory devices are read up to the 255th: a table of 256 whose only strings are those of the
// 255th and the 256th gives the 255th's alone.
TEST(SmbiosExtraction, TheMemoryDevicesAreReadUpToThe255th) {
  Bytes table;
  std::uint16_t handle = 0;
  for (int device = 1; device <= 256; ++device) {
    SmbiosStructure memory(17, 0x1C);
    if (device == 255) memory.String(0x18, "LAST").String(0x1A, "P255");
    if (device == 256) memory.String(0x18, "BEYOND").String(0x1A, "P256");
    memory.AppendTo(table, handle++);
  }
  SmbiosStructure(127, 4).AppendTo(table, handle);
  SmbiosIdentity identity;
  ExtractSmbiosIdentity(CopySmbiosTable(table, 2, 4), identity);
  EXPECT_EQ(identity.memory_serial_numbers, "LAST");
  EXPECT_EQ(identity.memory_part_numbers, "P255");
}

TEST(SmbiosReplies, DriverReplyAndRsmbAnswerMustHoldTheirTable) {
  const Bytes table = FullTable();
  Bytes reply(12 + 8 + table.size(), 0);
  test::Put32(reply, 0, static_cast<std::uint32_t>(reply.size()));
  test::Put32(reply, 4, 8);
  test::Put32(reply, 8, static_cast<std::uint32_t>(table.size()));
  reply[18] = 2;
  reply[19] = 8;
  std::copy(table.begin(), table.end(), reply.begin() + 20);
  RawSmbiosTable parsed;
  ASSERT_EQ(ParseIdentityDriverReply(reply, parsed), 0u);
  EXPECT_EQ(parsed.length, table.size());
  EXPECT_EQ(parsed.minor, 8);
  Bytes outside = reply;
  test::Put32(outside, 8, static_cast<std::uint32_t>(table.size() + 1));
  EXPECT_EQ(ParseIdentityDriverReply(outside, parsed), 13u) << "a table past the reply";
  test::Put32(outside, 4, 0xFFFFFFF0);
  EXPECT_EQ(ParseIdentityDriverReply(outside, parsed), 13u) << "an offset that wraps";
  Bytes old = reply;
  old[18] = 1;
  EXPECT_EQ(ParseIdentityDriverReply(old, parsed), 1816u);
  EXPECT_EQ(ParseRsmbAnswer(test::RsmbAnswer(1, 9, table), parsed), 1816u);
  Bytes short_answer = test::RsmbAnswer(2, 8, table);
  short_answer.pop_back();
  EXPECT_EQ(ParseRsmbAnswer(short_answer, parsed), 13u);
}

// The sources on an emulated machine.
struct Machine {
  test::MachineBuilder builder;
  std::unique_ptr<platform::emulated::EmulatedMachine> machine;

  Machine& System(std::string_view text) {
    test::WriteText(builder.folder() / "system.txt", text);
    return *this;
  }
  Machine& Firmware(const Bytes& rsmb) {
    test::PutFirmware(builder.folder(), {rsmb, std::nullopt});
    return *this;
  }
  Machine& Memory(const Bytes& image) {
    test::PutPhysicalMemory(builder.folder(), image);
    return *this;
  }
  Machine& Driver(const IdentityDriver& driver) {
    test::PutIdentityDriver(builder.folder(), driver);
    return *this;
  }
  SmbiosIdentity Read(SmbiosSourceSteps& steps) {
    machine = builder.Load();
    platform::ScopedBackends scope(machine->backends());
    SmbiosIdentity identity;
    EXPECT_EQ(ReadSmbiosIdentity(identity, &steps), identity.status);
    return identity;
  }
};

TEST(SmbiosSources, AFirmwareTableStopsTheSearchBeforeTheDriverIsTouched) {
  Machine m;
  m.System("WindowsVersion=10.0.19045\n")
      .Firmware(test::RsmbAnswer(3, 2, FullTable()))
      .Driver(InstalledDriver(DriverReply(2, {})));
  SmbiosSourceSteps steps;
  const SmbiosIdentity identity = m.Read(steps);
  EXPECT_EQ(identity.status, 0u);
  EXPECT_EQ(identity.memory_part_numbers, "ABCD");
  EXPECT_EQ(steps.used, 0);
  EXPECT_EQ(steps.status[2], SmbiosSourceSteps::kNotTried);
  EXPECT_EQ(m.machine->identity_driver_starts(), 0) << "the driver's service is not started";
}

TEST(SmbiosSources, SmbiosOneIsRejectedAndTheDriverAsked) {
  Machine m;
  m.Firmware(test::RsmbAnswer(1, 9, FullTable())).Driver(InstalledDriver(DriverReply(2, FullTable()), 1056));
  SmbiosSourceSteps steps;
  const SmbiosIdentity identity = m.Read(steps);
  EXPECT_EQ(identity.status, 0u);
  EXPECT_EQ(steps.status[0], 1816u);
  EXPECT_EQ(steps.used, 2);
  EXPECT_EQ(identity.system_serial_number, "SYS-1234");
  EXPECT_EQ(identity.memory_part_numbers, "ABCD") << "the driver's table is SMBIOS 2.7";
  EXPECT_EQ(m.machine->identity_driver_starts(), 1);
}

TEST(SmbiosSources, TheDriversProbeOutcomesAndRepliesBecomeTheStatus) {
  const Bytes good = DriverReply(2, FullTable());
  Bytes short_reply = good;
  short_reply.resize(good.size() - 5);  // the header still claims the whole size
  Bytes no_room = good;
  test::Put32(no_room, 0, 0xFFFFFF00);
  using Probe = IdentityDriver::Probe;
  IdentityDriver missing = InstalledDriver(good);
  missing.installed = false;
  struct Case {
    IdentityDriver driver;
    platform::Status status;
    const char* why;
  };
  const Case cases[] = {
      {InstalledDriver(good, 0, Probe::kSuccess), 9, "a probe that succeeds"},
      {InstalledDriver(good, 0, Probe::kError, 31), 24, "a probe that fails otherwise"},
      {InstalledDriver(Bytes(good.begin(), good.begin() + 12)), 9, "a reply that fits the probe: it succeeds"},
      {InstalledDriver(DriverReply(1, FullTable())), 1816, "SMBIOS 1.x in the reply"},
      {InstalledDriver(short_reply), 24, "fewer bytes than the header says"},
      {InstalledDriver(no_room), 8, "a reply size that cannot be held"},
      {missing, 1060, "no such service"},
      {InstalledDriver(good), 0, "all well"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.System("WindowsVersion=6.1.7601\n").Driver(c.driver);
    SmbiosSourceSteps steps;
    const SmbiosIdentity identity = m.Read(steps);
    EXPECT_EQ(identity.status, c.status) << c.why;
    EXPECT_EQ(steps.status[0], 2u) << "the machine has no firmware table";
    if (c.status != 0) {
      EXPECT_EQ(identity.system_serial_number, "") << c.why;
      EXPECT_EQ(identity.processor_id, (std::array<std::uint8_t, 8>{})) << c.why;
    }
  }
}

TEST(SmbiosSources, WindowsXpReadsPhysicalMemoryAndFallsBackWhenItIsWrong) {
  Bytes no_dmi_end = PhysicalMemory(0xF0A30, 0xF1234, FullTable());
  no_dmi_end[0xF0A30 + 20] = 'X';  // "_DMIX" in place of "_DMI_"
  struct Case {
    Bytes memory;
    platform::Status memory_status;
    const char* why;
  };
  const Case cases[] = {
      {PhysicalMemory(0xF0A30, 0xF1234, FullTable()), 0, "entry point and table below 1 MiB"},
      {PhysicalMemory(0xF0A38, 0xF1234, FullTable()), 2, "an anchor off the 16-byte grid is not found"},
      {PhysicalMemory(0xF0A30, 0xF1234, FullTable(), 0x1E), 0,
       "an entry point length of 0x1E, as early firmware wrote"},
      {PhysicalMemory(0xF0A30, 0xF1234, FullTable(), 0x1D), 13, "an entry point length of 0x1D"},
      {PhysicalMemory(0xF0A30, 0xF1234, FullTable(), 0x20), 13, "an entry point length of 0x20"},
      {PhysicalMemory(0xF0A30, 0xF1234, Bytes{}), 13, "a table length of 0"},
      {PhysicalMemory(0xFFFF0, 0xF1234, FullTable()), 13, "an entry point running out of the window"},
      {PhysicalMemory(0xF0A30, 0x7FFFF000, FullTable()), 998, "a table where no memory is"},
      {no_dmi_end, 13, "an intermediate anchor without its closing underscore"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.System("WindowsVersion=5.1.2600\n").Driver({});
    m.Memory(c.memory);
    SmbiosSourceSteps steps;
    const SmbiosIdentity identity = m.Read(steps);
    EXPECT_EQ(steps.status[0], SmbiosSourceSteps::kNotTried) << "XP has no firmware table call";
    EXPECT_EQ(steps.status[1], c.memory_status) << c.why;
    EXPECT_EQ(identity.status, c.memory_status == 0 ? 0u : 1060u) << c.why;
    EXPECT_EQ(identity.system_serial_number, c.memory_status == 0 ? "SYS-1234" : "") << c.why;
  }
}

// Where each source found its table, and each memory device's strings on their own.
TEST(SmbiosSources, TraceWhereTheTableWasFound) {
  {
    Machine m;
    m.System("WindowsVersion=10.0.19045\n").Firmware(test::RsmbAnswer(3, 2, FullTable()));
    SmbiosSourceSteps steps;
    m.Read(steps);
    const RsmbHeaderTrace& header = steps.trace.firmware_table;
    ASSERT_TRUE(header.reached);
    EXPECT_EQ(header.answer_size, 8 + FullTable().size());
    EXPECT_EQ(header.major, 3);
    EXPECT_EQ(header.minor, 2);
    EXPECT_EQ(header.table_length, FullTable().size());
    // FullTable's structures get the handles 0, 1, ...: the memory devices are the sixth and seventh.
    ASSERT_EQ(steps.memory_devices.size(), 2u);
    EXPECT_EQ(steps.memory_devices[0].handle, 5);
    EXPECT_EQ(steps.memory_devices[0].part_number, "AB");
    EXPECT_EQ(steps.memory_devices[0].serial_number, "MS1");
    EXPECT_EQ(steps.memory_devices[0].asset_tag, "MA1");
    EXPECT_EQ(steps.memory_devices[1].handle, 6);
    EXPECT_EQ(steps.memory_devices[1].part_number, "CD");
  }
  {
    Machine m;
    m.System("WindowsVersion=6.1.7601\n").Driver(InstalledDriver(DriverReply(2, FullTable())));
    SmbiosSourceSteps steps;
    m.Read(steps);
    const DriverReplyTrace& reply = steps.trace.identity_driver;
    EXPECT_TRUE(reply.probed);
    EXPECT_EQ(reply.probe_status, 234u);
    EXPECT_EQ(reply.probe_returned, 12u);
    EXPECT_EQ(reply.reply_size, 12 + 31 + FullTable().size());
    ASSERT_TRUE(reply.replied);
    EXPECT_EQ(reply.table_offset, 31u);
    EXPECT_EQ(reply.table_length, FullTable().size());
    EXPECT_EQ(reply.major, 2);
    EXPECT_EQ(reply.minor, 7);
  }
  {
    Machine m;
    m.System("WindowsVersion=5.1.2600\n").Driver({});
    m.Memory(PhysicalMemory(0xF0A30, 0xF1234, FullTable()));
    SmbiosSourceSteps steps;
    m.Read(steps);
    const PhysicalMemoryTrace& memory = steps.trace.physical_memory;
    EXPECT_TRUE(memory.opened);
    EXPECT_EQ(memory.open_status, 0);
    ASSERT_TRUE(memory.entry_found);
    EXPECT_EQ(memory.entry_address, 0xF0A30u);
    EXPECT_EQ(memory.entry_length, 0x1F);
    EXPECT_EQ(memory.table_address, 0xF1234u);
    EXPECT_EQ(memory.table_length, FullTable().size());
    EXPECT_EQ(memory.mapped_address, 0xF1000u);
    EXPECT_EQ(memory.mapped_size, 4096u);
  }
}

TEST(SmbiosSources, AMissingPhysicalMemoryImageIsDeniedWithTheNtStatusKept) {
  Machine m;
  m.System("WindowsVersion=5.1.2600\n").Driver({});
  SmbiosSourceSteps steps;
  m.Read(steps);
  EXPECT_EQ(steps.status[1], 5u) << "every failed open of the section is 5";
  EXPECT_TRUE(steps.trace.physical_memory.opened);
  EXPECT_EQ(static_cast<std::uint32_t>(steps.trace.physical_memory.open_status), 0xC0000034u)
      << "STATUS_OBJECT_NAME_NOT_FOUND";
  EXPECT_FALSE(steps.trace.physical_memory.entry_found);
}

// A firmware whose table may change size between the size query and the fetch: the size query
// answers the size of `answer`, the fetch `fetched_size`, and the table is written only when the
// buffer holds the size answered.
class ChangingFirmware final : public platform::FirmwarePort {
 public:
  ChangingFirmware(Bytes answer, std::uint32_t fetched_size)
      : answer_(std::move(answer)), fetched_size_(fetched_size) {}
  int calls = 0;

  platform::Status GetSystemFirmwareTable(std::uint32_t, std::uint32_t, void* buffer, std::uint32_t size,
                                          std::uint32_t& answer) override {
    answer = ++calls == 1 ? static_cast<std::uint32_t>(answer_.size()) : fetched_size_;
    if (buffer == nullptr || size < answer) return platform::kErrorInsufficientBuffer;
    std::copy(answer_.begin(), answer_.begin() + static_cast<std::ptrdiff_t>(answer),
              static_cast<std::uint8_t*>(buffer));
    return platform::kErrorSuccess;
  }
  platform::Status NtOpenSection(const char16_t*, std::uint32_t, std::uint32_t, platform::SectionHandle&,
                                 platform::NtStatus&) override {
    return platform::kErrorProcNotFound;
  }
  platform::Status MapViewOfSection(platform::SectionHandle, std::uint64_t, std::uint32_t,
                                    platform::SectionView&) override {
    return platform::kErrorProcNotFound;
  }
  platform::Status ReadView(platform::SectionView, std::uint32_t, void*, std::uint32_t) override {
    return platform::kErrorProcNotFound;
  }
  platform::Status UnmapViewOfSection(platform::SectionView) override { return platform::kErrorProcNotFound; }
  platform::Status CloseSection(platform::SectionHandle) override { return platform::kErrorProcNotFound; }

 private:
  Bytes answer_;
  std::uint32_t fetched_size_;
};

TEST(SmbiosSources, AFirmwareTableThatGrewBetweenTheTwoCallsIsRefused) {
  const Bytes answer = test::RsmbAnswer(3, 2, FullTable());
  const auto size = static_cast<std::uint32_t>(answer.size());
  struct Case {
    std::uint32_t fetched;
    platform::Status status;
    const char* why;
  };
  const Case cases[] = {
      {size, 0, "the same size both times"},
      {size + 16, 122, "grown a little: the buffer was not written"},
      {size + 4096, 122, "grown beyond the padding"},
  };
  for (const Case& c : cases) {
    ChangingFirmware firmware(answer, c.fetched);
    platform::ScopedBackends scope({.firmware = &firmware});
    RawSmbiosTable table;
    EXPECT_EQ(ReadFirmwareTableSource(table), c.status) << c.why;
    EXPECT_EQ(firmware.calls, 2) << c.why;
    EXPECT_EQ(table.length, c.status == 0 ? FullTable().size() : 0u) << c.why;
  }
}

TEST(SmbiosSources, WindowsBeforeXpX64ReadPhysicalMemoryAndLaterOnesTheFirmwareTable) {
  struct Case {
    const char* version;
    int used;
    const char* why;
  };
  const Case cases[] = {
      {"5.1.2600", 1, "Windows XP: physical memory"},
      {"5.2.3790", 0, "Server 2003 and XP x64 have the firmware table call"},
      {"6.0.6002", 0, "Vista"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.System(std::string("WindowsVersion=") + c.version + "\n").Firmware(test::RsmbAnswer(2, 7, FullTable()));
    m.Driver({});
    m.Memory(PhysicalMemory(0xF0A30, 0xF1234, FullTable()));
    SmbiosSourceSteps steps;
    const SmbiosIdentity identity = m.Read(steps);
    EXPECT_EQ(identity.status, 0u) << c.why;
    EXPECT_EQ(steps.used, c.used) << c.why;
    EXPECT_EQ(steps.status[c.used == 0 ? 1 : 0], SmbiosSourceSteps::kNotTried) << c.why;
    EXPECT_EQ(identity.system_serial_number, "SYS-1234") << c.why;
  }
}

TEST(SmbiosSources, TheDriversProbeMustAnswerMoreDataWithExactlyTwelveBytes) {
  const Bytes reply = DriverReply(2, FullTable());
  struct Case {
    platform::Status probe;
    std::uint32_t returned;
    platform::Status status;
    const char* why;
  };
  const Case cases[] = {
      {platform::kErrorMoreData, 12, 0, "the header and more data: the reply is asked for"},
      {platform::kErrorMoreData, 11, 24, "more data but one byte short of the header"},
      {platform::kErrorMoreData, 0, 24, "more data and nothing returned"},
      {platform::kErrorMoreData, 13, 24, "more than was asked for"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.System("WindowsVersion=6.1.7601\n").Driver(InstalledDriver(reply));
    m.machine = m.builder.Load();
    platform::ScopedBackends machine_scope(m.machine->backends());
    test::RecordingDevices devices;
    devices.answer = [&](const test::RecordingDevices::Request& request, std::uint8_t* output,
                         std::uint32_t& returned) {
      if (request.output_size == 12) {
        std::copy(reply.begin(), reply.begin() + 12, output);
        returned = c.returned;
        return c.probe;
      }
      std::copy(reply.begin(), reply.end(), output);
      returned = static_cast<std::uint32_t>(reply.size());
      return platform::kErrorSuccess;
    };
    platform::ScopedBackends devices_scope({.devices = &devices});
    RawSmbiosTable table;
    EXPECT_EQ(ReadIdentityDriverSource(table), c.status) << c.why;
    EXPECT_EQ(devices.requests.size(), c.status == 0 ? 2u : 1u) << c.why;
    EXPECT_EQ(table.length, c.status == 0 ? FullTable().size() : 0u) << c.why;
  }
}

}  // namespace
}  // namespace vtx::fingerprint
