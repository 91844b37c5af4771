// The Win32 backend's real calls, under Wine: its firmware table, its devices and services.
#include <gtest/gtest.h>

#include "fingerprint/disk_serial_readers.h"
#include "fingerprint/fingerprint_computation.h"
#include "fingerprint/smbios_identity.h"
#include "fingerprint/smbios_sources.h"
#include "fingerprint/system_disk.h"
#include "platform/backends.h"

namespace vtx::fingerprint {
namespace {

TEST(Win32Firmware, GetSystemFirmwareTableAnswersATableTheExtractionWalks) {
  RawSmbiosTable table;
  ASSERT_EQ(ReadFirmwareTableSource(table), 0u) << "Wine answers a small table of its own";
  EXPECT_GE(table.major, 2);
  EXPECT_GT(table.length, 0u);
  EXPECT_GE(ListSmbiosStructures(table.copy(), table.length).size(), 1u);
  SmbiosIdentity identity;
  SmbiosSourceSteps steps;
  EXPECT_EQ(ReadSmbiosIdentity(identity, &steps), 0u);
  EXPECT_EQ(steps.used, 0);
  EXPECT_EQ(steps.status[2], SmbiosSourceSteps::kNotTried);
}

TEST(Win32Devices, ReadersGoThroughTheRealCallsWithoutCrashing) {
  using Reader = platform::Status (*)(std::uint32_t, std::string&);
  for (const Reader reader :
       {ReadSerialByStorageQuery, ReadSerialBySmartIdentify, ReadSerialBySmartCommand, ReadSerialByScsiMiniport}) {
    std::string text = "previous";
    const platform::Status status = reader(0, text);
    if (status != 0) {
      EXPECT_EQ(text, "previous") << "a failing reader leaves the text";
    }
  }
  std::uint32_t number = 77;
  const platform::Status status = GetSystemDiskNumber(number);
  if (status != 0) {
    EXPECT_EQ(number, 77u);
  }
  const FingerprintComputation computation = ComputeHardwareFingerprint();
  EXPECT_TRUE(computation.firmware_input) << "Wine's firmware table gives the firmware digest input";
}

TEST(Win32Devices, OpensOfMissingDevicesAndServicesFail) {
  const platform::Backends& real = platform::RealBackends();
  platform::DeviceHandle device = nullptr;
  EXPECT_NE(real.devices->CreateFileW(u"\\\\.\\PhysicalDrive250", 0xC0000000, 3, 3, 0, device), 0u);
  EXPECT_NE(real.devices->CreateFileW(u"\\\\.\\VtxHWID", 0x80000000, 3, 3, 0, device), 0u);
  platform::ServiceHandle manager = nullptr, service = nullptr;
  if (real.services->OpenSCManagerW(platform::kScManagerConnect, manager) == 0) {
    EXPECT_EQ(real.services->OpenServiceW(manager, u"vtxHWID", platform::kServiceStart, service),
              platform::kErrorServiceDoesNotExist);
    real.services->CloseServiceHandle(manager);
  }
  platform::SectionHandle section = nullptr;
  platform::NtStatus result = 0;
  ASSERT_EQ(real.firmware->NtOpenSection(u"\\Device\\PhysicalMemory", platform::kSectionMapRead,
                                         platform::kObjCaseInsensitive, section, result),
            0u);
  if (result >= 0) real.firmware->CloseSection(section);
  EXPECT_LT(result, 0) << "user mode may not open physical memory";
}

}  // namespace
}  // namespace vtx::fingerprint
