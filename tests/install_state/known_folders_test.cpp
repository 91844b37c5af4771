#include "install_state/known_folders.h"

#include <gtest/gtest.h>

#include <string>

#include <gamification/exceptions.h>

#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::provo {
namespace {

constexpr char kShellFolders[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(KnownFolders, TheShellAnswersFirst) {
  test::MachineBuilder builder;
  builder.Environment("ProgramData", "C:\\ProgramData").String(kShellFolders, "Common AppData", "C:\\Elsewhere");
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  EXPECT_EQ(GetCommonAppDataFolder(), u"C:\\ProgramData");
  EXPECT_EQ(GetProductDataFolder(), u"C:\\ProgramData\\VANTOR Software\\Vantor");
  EXPECT_EQ(GetPersistentDataFolder(), u"C:\\ProgramData\\VANTOR Software\\Persistent Data\\Vantor");
  EXPECT_EQ(GetQkbDataFolder(), u"C:\\ProgramData\\VANTOR Software\\RIDureved");
}

TEST(KnownFolders, TheRegistryStandsInWhenTheShellFails) {
  test::MachineBuilder builder;
  builder.Environment("SystemDrive", "D:").ExpandString(kShellFolders, "Common AppData", "%SystemDrive%\\Data");
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  EXPECT_EQ(GetCommonAppDataFolder(), u"D:\\Data");
  EXPECT_EQ(GetQkbDataFolder(), u"D:\\Data\\VANTOR Software\\RIDureved");
}

TEST(KnownFolders, WithoutShellAndRegistryTheErrorCarriesTheRegistryCode) {
  struct Case {
    const char* comment;
    std::string value;  // empty: no value at all
    std::int32_t code;
  };
  const Case cases[] = {
      {"no value", "", 2},
      {"a value too long for a path", "C:\\" + std::string(257, 'x'), 122},
  };
  for (const Case& c : cases) {
    test::MachineBuilder builder;
    if (!c.value.empty()) builder.String(kShellFolders, "Common AppData", c.value);
    const auto machine = builder.Load();
    platform::ScopedBackends scope(machine->backends());
    try {
      GetProductDataFolder();
      ADD_FAILURE() << c.comment << ": no error";
    } catch (const exceptions::error& error) {
      EXPECT_STREQ(error.what(), "Unable to retrieve a path of the known folder (35)!") << c.comment;
      EXPECT_EQ(error.code(), c.code) << c.comment;
    }
  }
}

TEST(KnownFolders, ALongestPathStillFits) {
  test::MachineBuilder builder;
  const std::string longest = "C:\\" + std::string(256, 'y');  // 259 characters and the NUL
  builder.String(kShellFolders, "Common AppData", longest);
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  EXPECT_EQ(GetCommonAppDataFolder().size(), 259u);
}

}  // namespace
}  // namespace vtx::provo
