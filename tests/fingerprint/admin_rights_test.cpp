// What docs/machine.md ("Administrator rights, reader by reader") predicts for machines built
// from it: which reader and which firmware source answers, with and without administrator
// rights, on Windows XP, 7 and 10. A machine the docs would lead one to build for a case that
// cannot work gives what the docs say it gives.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "fingerprint/fingerprint_explanation.h"
#include "hardware_fixtures.h"
#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::fingerprint {
namespace {

using test::Bytes;

constexpr platform::Status kNoSerial = 13, kDenied = 5, kInvalidFunction = 1, kNoService = 1060;
constexpr platform::Status kNotTried = SmbiosSourceSteps::kNotTried;

enum Disk {
  kIdentifyOnly,   // identify.bin: the three IDENTIFY readers can answer, the descriptor has no serial
  kScsiOnly,       // identify.bin, but the disk answers no SMART request: the SCSI miniport alone
  kDescriptorToo,  // identify.bin and serial.txt: the storage query too
};
enum Firmware {
  kPhysicalMemoryOnly,  // physical-memory.bin, no firmware table, no identity driver
  kFirmwareTableOnly,   // smbios.bin
  kDriverOnly,          // the identity driver's reply
};

struct Scenario {
  const char* what;
  const char* windows;
  bool administrator;
  Disk disk;
  Firmware firmware;
  std::array<platform::Status, 4> readers;  // in the vote's order
  const char* serial;                       // the vote's choice
  // The firmware table, physical memory and identity driver sources' statuses, and the table's
  // status.
  std::array<platform::Status, 3> sources;
  platform::Status table;
};

// The serial of every scenario's disk; before Windows 8 the storage query's text is decoded and
// its pairs exchanged, so its serial.txt holds "1S325476".
constexpr char kSerial[] = "S1234567";

void Build(test::MachineBuilder& builder, const Scenario& s) {
  test::WriteText(builder.folder() / "system.txt", std::string("WindowsVersion=") + s.windows +
                                                       "\nAdministrator=" + (s.administrator ? "yes" : "no") + "\n");
  const auto disk = builder.folder() / "disks/0";
  test::WriteBytes(disk / "identify.bin", test::IdentifyBlock(kSerial));
  if (s.disk == kDescriptorToo)
    test::WriteText(disk / "serial.txt", std::string(s.windows).starts_with("10.") ? kSerial : "1S325476");
  if (s.disk == kScsiOnly) test::WriteText(builder.folder() / "devices/PhysicalDrive0/74080.error", "1\n");
  const Bytes table = test::FullTable();
  switch (s.firmware) {
    case kPhysicalMemoryOnly:
      test::WriteBytes(builder.folder() / "firmware/physical-memory.bin",
                       test::PhysicalMemory(0xF0A30, 0xF1234, table));
      break;
    case kFirmwareTableOnly:
      test::WriteBytes(builder.folder() / "firmware/smbios.bin", test::RsmbAnswer(2, 4, table));
      break;
    case kDriverOnly:
      test::WriteText(builder.folder() / "identity-driver/service.txt", "Service=installed\n");
      test::WriteBytes(builder.folder() / "identity-driver/reply.bin", test::DriverReply(4, table));
      break;
  }
}

TEST(AdministratorRights, EachReaderAndSourceAnswersAsTheMachineDocsSay) {
  const Scenario scenarios[] = {
      // The docs' example of a machine that cannot work: every IDENTIFY reader opens the disk
      // for reading and writing and gets 5, physical memory is denied, and nothing else answers.
      {"XP without rights, serial through the SCSI miniport only",
       "5.1.2600",
       false,
       kScsiOnly,
       kPhysicalMemoryOnly,
       {kNoSerial, kDenied, kDenied, kDenied},
       "",
       {kNotTried, kDenied, kNoService},
       kNoService},
      {"XP with rights, serial through the SCSI miniport only",
       "5.1.2600",
       true,
       kScsiOnly,
       kPhysicalMemoryOnly,
       {kNoSerial, kInvalidFunction, kInvalidFunction, 0},
       kSerial,
       {kNotTried, 0, kNotTried},
       0},
      {"XP without rights, IDENTIFY readers only",
       "5.1.2600",
       false,
       kIdentifyOnly,
       kPhysicalMemoryOnly,
       {kNoSerial, kDenied, kDenied, kDenied},
       "",
       {kNotTried, kDenied, kNoService},
       kNoService},
      {"XP with rights: every IDENTIFY reader, physical memory",
       "5.1.2600",
       true,
       kIdentifyOnly,
       kPhysicalMemoryOnly,
       {kNoSerial, 0, 0, 0},
       kSerial,
       {kNotTried, 0, kNotTried},
       0},
      // Without rights the storage query alone gives the serial, on every version.
      {"XP without rights, a descriptor serial",
       "5.1.2600",
       false,
       kDescriptorToo,
       kPhysicalMemoryOnly,
       {0, kDenied, kDenied, kDenied},
       kSerial,
       {kNotTried, kDenied, kNoService},
       kNoService},
      {"7 without rights: the storage query and the firmware table",
       "6.1.7601",
       false,
       kDescriptorToo,
       kFirmwareTableOnly,
       {0, kDenied, kDenied, kDenied},
       kSerial,
       {0, kNotTried, kNotTried},
       0},
      {"10 without rights: the identity driver answers as the machine grants it",
       "10.0.19045",
       false,
       kDescriptorToo,
       kDriverOnly,
       {0, kDenied, kDenied, kDenied},
       kSerial,
       {2, kNotTried, 0},
       0},
  };
  for (const Scenario& s : scenarios) {
    test::MachineBuilder builder;
    Build(builder, s);
    const auto machine = builder.Load();
    const platform::ScopedBackends scope(machine->backends());
    const FingerprintComputation c = ExplainHardwareFingerprint().computation;
    EXPECT_EQ(c.reader_status, s.readers) << s.what;
    EXPECT_EQ(c.disk_serial, s.serial) << s.what;
    EXPECT_EQ(c.smbios_steps.status, s.sources) << s.what;
    EXPECT_EQ(c.identity.status, s.table) << s.what;
    EXPECT_EQ(c.identity.system_serial_number, s.table == 0 ? "SYS-1234" : "") << s.what;
  }
}

}  // namespace
}  // namespace vtx::fingerprint
