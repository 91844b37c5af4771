// The stand-in installer, started as the module starts it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "install_state/run_process.h"
#include "temp_folder.h"
#include "test_binaries.h"

namespace vtx::provo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk, which matters because the setup.ini texts
// compared below contain \r\n. A file that cannot be opened gives nullopt, an empty one gives an
// empty string.
std::optional<std::string> Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The provo.ini that docs/machine.md shows.
const fs::path kDocExample = fs::path(GAMIFICATION_STAND_IN_FIXTURES) / "provo.ini";

// The page must hold the fixture byte for byte between two code fences, so a change to either one
// has to be made in both.
TEST(ProvoStandIn, ThePageShowsItsExampleAsItIs) {
  const std::optional<std::string> page = Read(GAMIFICATION_MACHINE_DOC);
  const std::optional<std::string> example = Read(kDocExample);
  // Both are dereferenced in the next line, so the test must stop here when one could not be read.
  ASSERT_TRUE(page && example);
  EXPECT_NE(page->find("```\n" + *example + "```\n"), std::string::npos);
}

TEST(ProvoStandIn, EachVariantDoesWhatItsSettingsSay) {
  struct Case {
    const char* comment;
    std::optional<std::string> settings;   // provo.ini
    std::optional<std::string> knowledge;  // provo-state.ini
    std::uint32_t exit_code;
    std::optional<std::string> state;  // setup.ini afterwards
  };
  const std::string old_state = "[Common]\r\nEdition=1\r\n";
  const std::string new_state = "[Common]\r\nEdition=12\r\nGUID={x}\r\n";
  // The old and new states differ, so exit code 0 alone does not pass a row: "exit" must leave the
  // old text, "write" must put the new one. A failing variant ends with 1 unless ExitCode names
  // another code, such as 7. In "fail    ; fail" the whole rest of the line is the value, which
  // makes it an unknown variant and gives 13.
  const Case cases[] = {
      {"writes what it knows, over the old state", std::nullopt, new_state, 0, new_state},
      {"writes, said so", "[provo]\nvariant = Write\n", new_state, 0, new_state},
      {"knows nothing", std::nullopt, std::nullopt, 2, old_state},
      {"fails with a failure code", "[Provo]\nVariant=fail\n", new_state, 1, old_state},
      {"fails with a code of its own", "; test\n[Provo]\nVariant=fail\nExitCode=7\n", new_state, 7, old_state},
      {"exits without writing", "[Provo]\nVariant=exit\n", new_state, 0, old_state},
      {"settings of another section", "[Other]\nVariant=fail\n", new_state, 0, new_state},
      {"an unknown variant", "[Provo]\nVariant=sometimes\n", new_state, 13, old_state},
      {"a comment after a value is part of it", "[Provo]\nVariant=fail    ; fail\n", new_state, 13, old_state},
      {"the example of docs/machine.md", Read(kDocExample), new_state, 7, old_state},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps provo.runs at a single "run" line and lets no settings or
    // state reach the next case.
    test::TempFolder folder("provo");
    const fs::path program = folder.path() / test::BuiltProgram("provo.exe").filename();
    fs::copy_file(test::BuiltProgram("provo.exe"), program);
    std::ofstream(folder.path() / "setup.ini", std::ios::binary) << old_state;
    if (c.settings) std::ofstream(folder.path() / "provo.ini", std::ios::binary) << *c.settings;
    if (c.knowledge) std::ofstream(folder.path() / "provo-state.ini", std::ios::binary) << *c.knowledge;

    // No case expects 12345, so a run that never stores its exit code fails the comparison.
    std::uint32_t exit_code = 12345;
    ASSERT_TRUE(run_program(program.u16string(), &exit_code)) << c.comment;
    EXPECT_EQ(exit_code, c.exit_code) << c.comment;
    EXPECT_EQ(Read(folder.path() / "setup.ini"), c.state) << c.comment;
    EXPECT_EQ(Read(folder.path() / "provo.runs"), "run\n") << c.comment;
    // Checked after failing runs as well: no variant may leave this file beside setup.ini.
    EXPECT_FALSE(fs::exists(folder.path() / "setup.ini.provo-new")) << c.comment;
  }
}

// The setup folder may be a machine's, which anyone may have filled: a file of the stand-in's own
// that is a link (wherever it points), no regular file or too large is refused, never followed.
TEST(ProvoStandIn, RefusesFilesItMustNotFollowOrRead) {
  enum class Plant { kLink, kFolder, kTooLarge };
  struct Case {
    const char* comment;
    const char* name;  // the planted file
    Plant plant;
  };
  const Case cases[] = {
      {"settings through a link", "provo.ini", Plant::kLink},
      {"state through a link", "provo-state.ini", Plant::kLink},
      {"settings that are a folder", "provo.ini", Plant::kFolder},
      {"state of more than a megabyte", "provo-state.ini", Plant::kTooLarge},
  };
  const std::string old_state = "[Common]\r\nEdition=1\r\n";
  for (const Case& c : cases) {
    test::TempFolder outside("provo-outside");
    // What a followed link would give: settings that fail with 7, a state that would be written.
    std::ofstream(outside.path() / "target", std::ios::binary)
        << (std::string(c.name) == "provo.ini" ? "[Provo]\nVariant=fail\nExitCode=7\n" : "[Common]\r\nEdition=99\r\n");
    test::TempFolder folder("provo");
    const fs::path program = folder.path() / test::BuiltProgram("provo.exe").filename();
    fs::copy_file(test::BuiltProgram("provo.exe"), program);
    std::ofstream(folder.path() / "setup.ini", std::ios::binary) << old_state;
    std::ofstream(folder.path() / "provo-state.ini", std::ios::binary) << "[Common]\r\nEdition=12\r\n";
    const fs::path planted = folder.path() / c.name;
    fs::remove(planted);
    std::error_code error;
    switch (c.plant) {
      case Plant::kLink: fs::create_symlink(outside.path() / "target", planted, error); break;
      case Plant::kFolder: fs::create_directory(planted, error); break;
      case Plant::kTooLarge: std::ofstream(planted, std::ios::binary) << std::string((1u << 20) + 1, ';'); break;
    }
    if (error) {
      // Wine makes no symbolic links for Windows programs; the other cases still run there.
      std::printf("%s: not tried, this system makes no such file here: %s\n", c.comment, error.message().c_str());
      continue;
    }

    std::uint32_t exit_code = 12345;
    ASSERT_TRUE(run_program(program.u16string(), &exit_code)) << c.comment;
    EXPECT_EQ(exit_code, 13u) << c.comment;
    EXPECT_EQ(Read(folder.path() / "setup.ini"), old_state) << c.comment;
    EXPECT_EQ(Read(outside.path() / "target").value_or("").find("Edition=12"), std::string::npos) << c.comment;
  }
}

}  // namespace
}  // namespace vtx::provo
