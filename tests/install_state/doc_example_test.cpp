// The complete example of docs/machine.md ("What the module reads"): its files, copied into
// tests/install_state/machines/doc_example, make a machine the module reads as the page says. The
// page must keep showing those files as they are, so that the documented example cannot drift
// from the one that is tested.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "install_state/known_folders.h"
#include "install_state/running_version.h"
#include "install_state/state.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"

namespace vtx::provo {
namespace {

namespace fs = std::filesystem;

const fs::path kMachine = GAMIFICATION_DOC_EXAMPLE_MACHINE;
const fs::path kPage = GAMIFICATION_MACHINE_DOC;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DocExample, ThePageShowsEveryFileOfTheMachineAsItIs) {
  const std::string page = Contents(kPage);
  for (const char* file : {"registry.reg", "environment.txt", "drives/c/Program Files/Vantor/setup/setup.ini"}) {
    const std::string text = Contents(kMachine / file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_NE(page.find("```\n" + text + "```\n"), std::string::npos) << file << " is not shown as it is";
  }
}

// The repository's example machine, whose files the page's "Example" sections show.
TEST(DocExample, ThePageShowsTheExampleMachinesTextFilesAsTheyAre) {
  const std::string page = Contents(kPage);
  const fs::path example = GAMIFICATION_EXAMPLE_MACHINE;
  for (const char* file : {"registry.reg", "environment.txt", "system.txt"}) {
    const std::string text = Contents(example / file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_NE(page.find("```\n" + text + "```\n"), std::string::npos) << file << " is not shown as it is";
  }
}

TEST(DocExample, TheMachineHoldsWhatThePageSays) {
  platform::emulated::EmulatedMachine machine(kMachine);
  platform::ScopedBackends scope(machine.backends());

  State state;
  ASSERT_TRUE(state.load());
  EXPECT_EQ(state.installer_run(), InstallerRun::kNotNeeded);
  EXPECT_EQ(state.program_folder, u"C:\\Program Files\\Vantor");
  EXPECT_EQ(state.data_folder, u"C:\\ProgramData\\VANTOR Software\\Vantor");
  EXPECT_EQ(state.setup_folder, u"C:\\Program Files\\Vantor\\setup");
  EXPECT_EQ(state.qkb_program_folder, u"C:\\Program Files\\Vantor\\QKB");
  EXPECT_EQ(GetCommonAppDataFolder(), u"C:\\ProgramData");

  const SetupIni& setup = state.setup;
  EXPECT_EQ(setup.persistent_guid, u"3f2a1b0c-4d5e-4f60-8a7b-9c0d1e2f3a4b");
  EXPECT_EQ(setup.persistent_guid_created, 1700000000);
  EXPECT_EQ(setup.guid, u"7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f");
  EXPECT_EQ(setup.guid_created, 1700000100);
  EXPECT_EQ(setup.edition, 1);
  EXPECT_EQ(setup.new_edition, 14);
  EXPECT_EQ(setup.product_id, u"VANTOR-FREE");
  EXPECT_EQ(setup.build_id, u"2700");
  EXPECT_EQ(setup.cookie, u"doc");
  EXPECT_FALSE(setup.debug);
  EXPECT_EQ(setup.new_directory_name, u"New");
  EXPECT_TRUE(setup.delayed_installation_needed);
  EXPECT_EQ(setup.delayed_components, (std::set<std::u16string>{u"mail", u"web"}));

  // 10.3.2700 and 10.3.2710 packed: 0x0A030A8C and 0x0A030A96.
  ASSERT_EQ(setup.parts_current.size(), 3u);
  EXPECT_EQ(setup.parts_current.at(u"program").text, u"Program");
  EXPECT_EQ(setup.parts_current.at(u"program").version, 0x0A030A8Cu);
  EXPECT_EQ(setup.parts_current.at(u"program").time, 1700000200);
  EXPECT_EQ(setup.parts_current.at(u"setup").version, 0x0A030A8Cu);
  EXPECT_EQ(setup.parts_current.at(u"vps").version, 5000u);
  EXPECT_EQ(setup.parts_current.at(u"vps").time, 1700000300);
  ASSERT_EQ(setup.parts_latest.size(), 2u);
  EXPECT_EQ(setup.parts_latest.at(u"program").version, 0x0A030A96u);
  EXPECT_EQ(setup.parts_latest.at(u"vps").version, 5001u);
  EXPECT_EQ(setup.groups, (std::map<std::u16string, bool>{{u"core", true}, {u"mail", false}}));

  ASSERT_EQ(setup.products.size(), 2u);
  const ProductPart& prg = setup.products.at(u"program").at(u"prg");
  EXPECT_EQ(prg.current_version, 167971468u);
  EXPECT_EQ(prg.current_time, 1700000200);
  EXPECT_EQ(prg.latest_version, 167971478u);
  EXPECT_EQ(prg.latest_time, 1700000400);
  EXPECT_EQ(prg.groups, (std::map<std::u16string, std::int32_t>{{u"core", 1}}));
  ASSERT_EQ(setup.products.at(u"program").size(), 1u);
  ASSERT_EQ(setup.products.at(u"vps").size(), 1u);
  const ProductPart& scanner = setup.products.at(u"vps").at(u"scanner");
  EXPECT_EQ(scanner.current_version, 5000u);
  EXPECT_EQ(scanner.current_time, 1700000300);
  EXPECT_EQ(scanner.latest_version, 0u);
  EXPECT_TRUE(scanner.groups.empty());

  std::uint32_t running = 0;
  ASSERT_TRUE(ReadRunningVersion(running));
  EXPECT_EQ(FormatVersion(running), u"10.3.2700");
}

}  // namespace
}  // namespace vtx::provo
