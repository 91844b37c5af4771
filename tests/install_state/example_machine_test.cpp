// The example machine of the repository (examples/machine, described in docs/machine.md) is a
// machine the installation-state routines find their way around in.

#include <gtest/gtest.h>

#include "install_state/known_folders.h"
#include "install_state/persistent_guid.h"
#include "install_state/product_folders.h"
#include "install_state/registry_values.h"
#include "install_state/running_version.h"
#include "install_state/state.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"

namespace vtx::provo {
namespace {

TEST(ExampleMachine, HoldsAnInstallationAsDocumented) {
  platform::emulated::EmulatedMachine machine(GAMIFICATION_EXAMPLE_MACHINE);
  platform::ScopedBackends scope(machine.backends());

  std::u16string program, data, setup, qkb;
  ASSERT_TRUE(find_product_folders(program, data, setup, qkb));
  EXPECT_EQ(program, u"C:\\Program Files\\Vantor");
  EXPECT_EQ(data, u"C:\\ProgramData\\VANTOR Software\\Vantor");
  EXPECT_EQ(setup, u"C:\\Program Files\\Vantor\\setup");

  EXPECT_EQ(GetCommonAppDataFolder(), u"C:\\ProgramData");
  std::u16string shell_folder;
  EXPECT_TRUE(ReadRegistryString(platform::kHkeyLocalMachine,
                                 u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 u"Common AppData", shell_folder, platform::kRegistry32BitView));
  EXPECT_EQ(shell_folder, u"C:\\ProgramData");

  std::uint32_t running_version = 0;
  EXPECT_TRUE(ReadRegistryDword(u"SOFTWARE\\VANTOR Software\\Vantor\\Volatile", u"RunningVersion", running_version,
                                platform::kKeyWow6432Key));
  EXPECT_EQ(running_version, 0x0A030A8Cu);

  const auto persistent = read_persistent_guid();
  ASSERT_TRUE(persistent);
  EXPECT_EQ(persistent->guid, u"5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f");

  std::uint32_t attributes = 0;
  EXPECT_EQ(machine.backends().shell->GetFileAttributesW(u"C:\\Program Files\\Vantor\\setup\\setup.ini", attributes),
            platform::kErrorSuccess);
}

TEST(ExampleMachine, ItsStateFileAndRunningVersionAgree) {
  platform::emulated::EmulatedMachine machine(GAMIFICATION_EXAMPLE_MACHINE);
  platform::ScopedBackends scope(machine.backends());

  State state;
  ASSERT_TRUE(state.load());
  EXPECT_EQ(state.installer_run(), InstallerRun::kNotNeeded);
  EXPECT_EQ(state.setup.guid, u"9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d");
  EXPECT_EQ(state.setup.persistent_guid, u"5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f");
  EXPECT_EQ(state.setup.persistent_guid_created, 1700000000);
  EXPECT_EQ(state.setup.edition, 1);
  EXPECT_EQ(state.setup.parts_current.at(u"vps").version, 5000u);
  EXPECT_EQ(state.setup.products.at(u"program").at(u"prg").groups.at(u"core"), 1);

  // The installed program's build, packed for its edition, is the version that runs.
  std::uint32_t running = 0;
  ASSERT_TRUE(ReadRunningVersion(running));
  EXPECT_EQ(state.setup.parts_current.at(u"program").version, running);
  EXPECT_EQ(FormatVersion(running), u"10.3.2700");
}

}  // namespace
}  // namespace vtx::provo
