#include "install_state/product_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "folder_value_cases.h"
#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::provo {
namespace {

// The four candidate keys as a 32-bit program sees them in the default view, and in the 64-bit
// view.
constexpr char kVantor32[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor";
constexpr char kTalvex32[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\TALVEX Software\\Vantor";
constexpr char kTalvex5_32[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\TALVEX Software\\Vantor\\5.0";
constexpr char kTalvex4_32[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\TALVEX Software\\Vantor\\4.0";
constexpr char kVantor64[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VANTOR Software\\Vantor";
constexpr char kTalvex4_64[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\TALVEX Software\\Vantor\\4.0";

struct Found {
  bool found = false;
  std::u16string program, data, setup, qkb;
};

Found Find(test::MachineBuilder& builder) {
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  Found found;
  found.data = u"(data)";
  found.qkb = u"(qkb)";
  found.found = find_product_folders(found.program, found.data, found.setup, found.qkb);
  return found;
}

TEST(ProductFolders, TheDefaultViewWinsOverAnEarlierCandidateInThe64BitView) {
  test::MachineBuilder builder;
  builder.String(kVantor64, "ProgramFolder", "C:\\One")
      .String(kVantor64, "DataFolder", "C:\\One\\Data")
      .String(kTalvex32, "ProgramFolder", "C:\\Two")
      .String(kTalvex32, "DataFolder", "C:\\Two\\Data");
  const Found found = Find(builder);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.program, u"C:\\Two");
  EXPECT_EQ(found.data, u"C:\\Two\\Data");
  EXPECT_EQ(found.setup, u"C:\\Two\\setup");
  EXPECT_EQ(found.qkb, u"(qkb)");
}

TEST(ProductFolders, IncompleteCandidatesGiveWayToLaterOnes) {
  test::MachineBuilder builder;
  builder
      .String(kVantor32, "ProgramFolder", "C:\\NoData")  // no data folder
      .Dword(kTalvex32, "ProgramFolder", 1)              // not a string
      .String(kTalvex32, "DataFolder", "C:\\X")
      .String(kTalvex5_32, "ProgramFolder", "C:\\Five")
      .String(kTalvex5_32, "DataFolder", "C:\\Five\\Data")
      .String(kTalvex5_32, "SetupFolder", "D:\\Elsewhere\\Setup")
      .String(kTalvex5_32, "QKBProgramFolder", "C:\\Qkb");
  const Found found = Find(builder);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.program, u"C:\\Five");
  EXPECT_EQ(found.data, u"C:\\Five\\Data");
  EXPECT_EQ(found.setup, u"D:\\Elsewhere\\Setup");  // used as it is
  EXPECT_EQ(found.qkb, u"C:\\Qkb");
}

TEST(ProductFolders, TheOldKeyHasNoDataFolder) {
  for (const char* key : {kTalvex4_32, kTalvex4_64}) {
    test::MachineBuilder builder;
    builder.String(key, "Vantor4ProgramFolder", "C:\\Vantor4").String(key, "ProgramFolder", "C:\\Ignored");
    const Found found = Find(builder);
    ASSERT_TRUE(found.found) << key;
    EXPECT_EQ(found.program, u"C:\\Vantor4");
    EXPECT_EQ(found.data, u"(data)");  // left as it was: empty in a fresh State
    EXPECT_EQ(found.setup, u"C:\\Vantor4\\setup");
  }
}

TEST(ProductFolders, AnExpandableProgramFolderIsExpanded) {
  test::MachineBuilder builder;
  builder.Environment("ProgramFiles", "C:\\Program Files (x86)")
      .ExpandString(kVantor32, "ProgramFolder", "%ProgramFiles%\\Vantor")
      .String(kVantor32, "DataFolder", "C:\\Data");
  const Found found = Find(builder);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.program, u"C:\\Program Files (x86)\\Vantor");
  EXPECT_EQ(found.setup, u"C:\\Program Files (x86)\\Vantor\\setup");
}

// Such values would be looked for in the current folder of the process that loaded the module.
constexpr const char* kNotAbsolute[] = {"", "Vantor", ".\\Vantor", "C:Vantor", "\\Vantor", "\"C:\\Vantor\""};

TEST(ProductFolders, AFolderThatIsNotAbsoluteCountsAsMissing) {
  for (const char* bad : kNotAbsolute) {
    SCOPED_TRACE(bad);
    {
      test::MachineBuilder builder;
      builder.String(kVantor32, "ProgramFolder", bad).String(kVantor32, "DataFolder", "C:\\D");
      EXPECT_FALSE(Find(builder).found);
    }
    {
      test::MachineBuilder builder;
      builder.String(kVantor32, "ProgramFolder", bad)
          .String(kVantor32, "DataFolder", "C:\\D")
          .String(kTalvex32, "ProgramFolder", "C:\\Two")
          .String(kTalvex32, "DataFolder", "C:\\Two\\Data");
      const Found found = Find(builder);
      ASSERT_TRUE(found.found);
      EXPECT_EQ(found.program, u"C:\\Two");
      EXPECT_EQ(found.setup, u"C:\\Two\\setup");
    }
    {
      // A setup folder that is not absolute gives way to the program folder's.
      test::MachineBuilder builder;
      builder.String(kVantor32, "ProgramFolder", "C:\\P")
          .String(kVantor32, "DataFolder", "C:\\D")
          .String(kVantor32, "SetupFolder", bad);
      const auto machine = builder.Load();
      platform::ScopedBackends scope(machine->backends());
      std::u16string program, data, setup, qkb = u"(qkb)";
      ProductFoldersSource source;
      ASSERT_TRUE(find_product_folders(program, data, setup, qkb, &source));
      EXPECT_EQ(setup, u"C:\\P\\setup");
      EXPECT_FALSE(source.setup_folder_recorded);
    }
  }
}

TEST(ProductFolders, OnlyTheFoldersReadFromMustBeAbsolute) {
  for (const test_cases::FolderValues& c : test_cases::kFolderValues) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    builder.String(kVantor32, "ProgramFolder", c.program).String(kVantor32, "DataFolder", c.data);
    if (c.setup != nullptr) builder.String(kVantor32, "SetupFolder", c.setup);
    if (c.qkb != nullptr) builder.String(kVantor32, "QKBProgramFolder", c.qkb);
    const Found found = Find(builder);
    ASSERT_EQ(found.found, c.found);
    if (!c.found) continue;
    EXPECT_EQ(found.program, c.program_found);
    EXPECT_EQ(found.data, c.data_found);
    EXPECT_EQ(found.setup, c.setup_found);
    EXPECT_EQ(found.qkb, c.qkb_found);
  }
}

TEST(ProductFolders, AnExpansionLeftRelativeCountsAsMissing) {
  test::MachineBuilder builder;
  builder.ExpandString(kVantor32, "ProgramFolder", "%NoSuchFolder%\\Vantor").String(kVantor32, "DataFolder", "C:\\D");
  EXPECT_FALSE(Find(builder).found);
}

TEST(ProductFolders, AShareIsAFolderOfItsOwn) {
  test::MachineBuilder builder;
  builder.String(kVantor32, "ProgramFolder", "\\\\server\\share\\Vantor").String(kVantor32, "DataFolder", "C:\\D");
  const Found found = Find(builder);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.setup, u"\\\\server\\share\\Vantor\\setup");
}

TEST(ProductFolders, NothingCompleteInEitherView) {
  test::MachineBuilder builder;
  builder.String(kVantor64, "ProgramFolder", "C:\\NoData");
  EXPECT_FALSE(Find(builder).found);
}

}  // namespace
}  // namespace vtx::provo
