// The example machine (examples/machine) holds every product file the setup information reads.

#include <gtest/gtest.h>

#include "install_state/setup_info.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"

namespace vtx::provo {
namespace {

TEST(ExampleMachine, ItsSetupInformationIsComplete) {
  platform::emulated::EmulatedMachine machine(GAMIFICATION_EXAMPLE_MACHINE);
  platform::ScopedBackends scope(machine.backends());

  SetupInfo info;
  SetupInfoReport report;
  ASSERT_TRUE(CollectSetupInfo(info, &report)) << SetupInfoFailureReason(report);
  EXPECT_EQ(info.program_folder, u"C:\\Program Files\\Vantor");
  EXPECT_EQ(info.setup_folder, u"C:\\Program Files\\Vantor\\setup");
  EXPECT_EQ(info.data_folder, u"C:\\ProgramData\\VANTOR Software\\Vantor");
  EXPECT_EQ(info.definitions_folder, u"C:\\Program Files\\Vantor\\defs\\00001388");
  EXPECT_EQ(report.definitions_version_source, DefinitionsVersionSource::kDefinitionsFile);
  EXPECT_EQ(info.persistent_data_folder, u"C:\\ProgramData\\VANTOR Software\\Persistent Data\\Vantor");
  EXPECT_EQ(info.qkb_data_folder, u"C:\\ProgramData\\VANTOR Software\\RIDureved");
  EXPECT_EQ(info.servers_def_path, u"C:\\Program Files\\Vantor\\setup\\servers.def");
  EXPECT_EQ(info.guid, u"9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d");
  EXPECT_EQ(info.persistent_guid, u"5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f");
  EXPECT_EQ(info.mid, u"7f3a9c2e51d84b06");
  // The statistics file is there, so the fingerprint is taken: the digests of the example disk's
  // serial and firmware identity (the same value the fingerprint tests check, worked out apart).
  EXPECT_EQ(info.hardware_fingerprint, u"CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822");
  EXPECT_EQ(info.cookie, u"example");
  EXPECT_EQ(info.build_id, u"2700");
  EXPECT_EQ(info.last_program_url, u"https://update.vantor.example/program/");
  EXPECT_EQ(info.last_vps_url, u"https://update.vantor.example/vps/");
  EXPECT_EQ(info.push_pin_state, 1);
  EXPECT_EQ(info.edition, 1);
  EXPECT_FALSE(info.reboot_pending);
  EXPECT_FALSE(info.snx_reboot_pending);
  EXPECT_TRUE(info.fw_reboot_pending);
  EXPECT_FALSE(info.internal_build);
  EXPECT_EQ(report.version_type, u"Release");
}

}  // namespace
}  // namespace vtx::provo
