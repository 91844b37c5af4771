// The version in the module's file, read back from the file as the host reads it: the
// version resource under Windows (Wine), the version note elsewhere, with the same answers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "gamification_version.h"
#include "platform/file_version.h"
#include "platform/loaded_library.h"
#include "temp_folder.h"
#include "test_binaries.h"

namespace vtx {
namespace {

#if defined(_WIN32)
constexpr char kModuleFileSuffix[] = "\\gamification.dll";
constexpr char kTelemetryLibrary[] = "event_manager_zorbel.dll";
constexpr char kNoVersionProblem[] = "no version resource";
#else
constexpr char kModuleFileSuffix[] = "/libgamification.so";
constexpr char kTelemetryLibrary[] = "libevent_manager_zorbel.so";
constexpr char kNoVersionProblem[] = "no version note";
#endif

TEST(ModuleFileVersion, TheLoadedModuleCarriesThisBuildsVersion) {
  platform::Status status = platform::kErrorSuccess;
  const platform::LoadedLibrary library = platform::LoadLibraryByName(u"gamification.dll", status);
  ASSERT_TRUE(library) << "error " << status;
  const std::string file = platform::LibraryFileName(library, status);
  ASSERT_GT(file.size(), std::string(kModuleFileSuffix).size()) << "error " << status;
  EXPECT_EQ(file.substr(file.size() - std::string(kModuleFileSuffix).size()), kModuleFileSuffix);

  const platform::FileVersion version = platform::ReadFileVersion(file);
  ASSERT_TRUE(version.text.has_value()) << version.problem;
  EXPECT_EQ(*version.text, GAMIFICATION_VERSION " (commit " GAMIFICATION_COMMIT ")");
}

TEST(ModuleFileVersion, FilesWithoutOneSaySo) {
  const test::TempFolder folder("file-version");
  const std::string text_file = (folder.path() / "not_a_library.dll").string();
  std::ofstream(text_file) << "a text file, no library\n";
  // The stand-in for another library of the product carries no version of ours.
  const std::string telemetry_library = (test::BinaryFolder() / kTelemetryLibrary).string();
  ASSERT_TRUE(std::ifstream(telemetry_library).good()) << telemetry_library;
  const platform::FileVersion untagged = platform::ReadFileVersion(telemetry_library);
  EXPECT_FALSE(untagged.text.has_value()) << *untagged.text;
  EXPECT_EQ(untagged.problem, kNoVersionProblem);

  for (const std::string& file : {text_file, (folder.path() / "missing.dll").string(), folder.path().string()}) {
    const platform::FileVersion version = platform::ReadFileVersion(file);
    EXPECT_FALSE(version.text.has_value()) << file << ": " << *version.text;
    EXPECT_FALSE(version.problem.empty()) << file;
  }
}

}  // namespace
}  // namespace vtx
