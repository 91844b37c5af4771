// The stand-in settings library as a real library beside this program: its exported
// GetProperty, found by the name the module looks for, over a store in a machine folder, and
// MakeLanguageTag on top of it with the system's own locale names.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/backends.h"
#include "platform/loaded_library.h"
#include "scoped_environment.h"
#include "temp_folder.h"
#include "test_files.h"
#include "translation/language_tag.h"
#include "translation/settings_library.h"

namespace vtx::settings {
namespace {

constexpr char16_t kEngineLanguage[] = u"vantorcfg://vantor5/Languages/Engine";
constexpr std::int32_t kUntouched = -4242;

// The machine setting that names the stand-in's store also selects the module's emulated
// machine on the first use of the ports. They are chosen here, before any test sets it, so that
// they stay the real system's.
const platform::Backends& module_backends = platform::DefaultBackends();

class SettingsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Status status = platform::kErrorSuccess;
    library = platform::LoadLibraryByName(kLibraryName, status);
    ASSERT_TRUE(library) << "status " << status;
    get_property = reinterpret_cast<GetPropertyFunction>(platform::FindSymbol(library, kGetPropertySymbol, status));
    ASSERT_NE(get_property, nullptr) << "status " << status;
  }

  void WriteStore(std::string_view text) { test::WriteTestFile(machine.path(), "settings.txt", text); }

  // GetProperty's status and what it left in a value that started as kUntouched.
  std::pair<std::uint32_t, std::int32_t> Get(const char16_t* name) {
    std::int32_t value = kUntouched;
    const std::uint32_t status = get_property(name, &value);
    return {status, value};
  }

  test::TempFolder machine;
  test::ScopedEnvironment machine_setting{"GAMIFICATION_MACHINE", machine.path().string()};
  // The tests below change the store between calls and expect the very next call to see it: the
  // library looks at the file on every call. What it does between looks is tested on its own.
  test::ScopedEnvironment recheck_setting{"GAMIFICATION_SETTINGS_RECHECK_MS", "0"};
  platform::LoadedLibrary library;
  GetPropertyFunction get_property = nullptr;
};

TEST_F(SettingsLibraryTest, AnswersStoredIntegersAndLeavesTheValueAloneOtherwise) {
  const struct {
    const char* store;
    std::uint32_t status;
    std::int32_t value;
    const char* comment;
  } cases[] = {
      {"vantorcfg://vantor5/Languages/Engine=1036\n", kPropertyFound, 1036, "a stored value"},
      {"# engine\r\n  vantorcfg://vantor5/Languages/Engine \t=  +1031  \r\n", kPropertyFound, 1031,
       "comments, blanks around name and value, a plus sign, CRLF"},
      {"vantorcfg://vantor5/Languages/Engine=1036\nvantorcfg://vantor5/Languages/Engine=-7", kPropertyFound, -7,
       "the last line wins, with or without a final line feed"},
      {"vantorcfg://vantor5/Languages/Other=1036\n", kPropertyMissing, kUntouched, "another property"},
      {"VANTORCFG://VANTOR5/languages/engine=1036\n", kPropertyFound, 1036, "names ignore ASCII case"},
      {"; engine\nvantorcfg://vantor5/Languages/Engine=1036\n", kPropertyFound, 1036, "a comment after ';'"},
      {"vantorcfg://vantor5/Languages/Engine=1036 ; German\n", kPropertyInvalid, kUntouched,
       "a ';' after the value belongs to it"},
      {"vantorcfg://vantor5/Languages/Engine 1036\nvantorcfg://vantor5/Languages/Engine=1040\n", kPropertyFound, 1040,
       "a line without '=' is passed over"},
      {"vantorcfg://vantor5/Languages/Engine=French\n", kPropertyInvalid, kUntouched, "not a number"},
      {"vantorcfg://vantor5/Languages/Engine=12x\n", kPropertyInvalid, kUntouched, "trailing letters"},
      {"vantorcfg://vantor5/Languages/Engine=\n", kPropertyInvalid, kUntouched, "empty"},
      {"vantorcfg://vantor5/Languages/Engine=2147483648\n", kPropertyInvalid, kUntouched, "beyond 32 bits"},
      {"", kPropertyMissing, kUntouched, "an empty store"},
      // The machine's text files may start with a UTF-8 byte-order mark, which names nothing.
      {"\xEF\xBB\xBFvantorcfg://vantor5/Languages/Engine=1036\n", kPropertyFound, 1036, "a UTF-8 byte-order mark"},
  };
  for (const auto& c : cases) {
    WriteStore(c.store);
    EXPECT_EQ(Get(kEngineLanguage), std::make_pair(c.status, c.value)) << c.comment;
  }
}

// The store that docs/settings_library.md shows, as it is there, answers what the page says.
TEST_F(SettingsLibraryTest, ThePagesExampleStoreIsReadAsItSays) {
  const auto contents = [](const char* file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string example = contents(GAMIFICATION_SETTINGS_EXAMPLE);
  EXPECT_NE(contents(GAMIFICATION_SETTINGS_DOC).find("```\n" + example + "```\n"), std::string::npos);
  WriteStore(example);
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kPropertyFound, 1036));
}

TEST_F(SettingsLibraryTest, AMissingStoreAndNullArguments) {
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kStoreMissing, kUntouched)) << "no store file";
  {
    test::ScopedEnvironment no_machine("GAMIFICATION_MACHINE", std::nullopt);
    WriteStore("vantorcfg://vantor5/Languages/Engine=1036\n");
    EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kStoreMissing, kUntouched)) << "no machine setting";
  }
  EXPECT_EQ(get_property(nullptr, nullptr), kInvalidArgument);
  std::int32_t value = kUntouched;
  EXPECT_EQ(get_property(nullptr, &value), kInvalidArgument);
  EXPECT_EQ(value, kUntouched);
  EXPECT_EQ(get_property(kEngineLanguage, nullptr), kInvalidArgument);
}

#ifndef _WIN32
// A store that is no regular file is a missing store, answered at once: a FIFO without a writer
// would hold every call, a device would be read without end.
TEST_F(SettingsLibraryTest, AStoreThatIsNoRegularFileIsMissing) {
  const std::filesystem::path store = machine.path() / "settings.txt";
  ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kStoreMissing, kUntouched)) << "a FIFO";
  std::filesystem::remove(store);
  std::filesystem::create_symlink("/dev/zero", store);
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kStoreMissing, kUntouched)) << "/dev/zero";
}
#endif

// A store that has not changed for a while may be answered from what was read before; every
// kind of change must still show on the very next call, on every thread that read it before:
// the file rewritten in place at its size, another file renamed over it, another machine
// folder, the file removed.
TEST_F(SettingsLibraryTest, ChangesToASettledStoreShowOnTheNextCallOfEveryThread) {
  WriteStore("vantorcfg://vantor5/Languages/Engine=1036\n");
  const auto replacement =
      test::WriteTestFile(machine.path(), "replacement.txt", "vantorcfg://vantor5/Languages/Engine=1031\n");
  test::TempFolder other_machine;
  test::WriteTestFile(other_machine.path(), "settings.txt", "vantorcfg://vantor5/Languages/Engine=3082\n");
  // Older than any file system's timestamp step, so that nothing but the file's status can tell.
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));

  constexpr int kThreads = 4;
  struct Step {
    const char* what;
    std::pair<std::uint32_t, std::int32_t> expected;
  };
  const Step steps[] = {
      {"settled", {kPropertyFound, 1036}},
      {"again", {kPropertyFound, 1036}},
      {"rewritten in place", {kPropertyFound, 1040}},
      {"replaced by a rename", {kPropertyFound, 1031}},
      {"another machine", {kPropertyFound, 3082}},
      {"removed", {kStoreMissing, kUntouched}},
  };
  constexpr int kSteps = static_cast<int>(std::size(steps));
  std::vector<std::vector<std::pair<std::uint32_t, std::int32_t>>> seen(kThreads);
  // Step by step: the test changes the store, then every thread asks once.
  std::mutex lock;
  std::condition_variable turned;
  int step = -1;
  int answered = 0;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSteps; ++i) {
        {
          std::unique_lock held(lock);
          turned.wait(held, [&] { return step >= i; });
        }
        const auto answer = Get(kEngineLanguage);
        const std::lock_guard held(lock);
        seen[t].push_back(answer);
        ++answered;
        turned.notify_all();
      }
    });
  std::optional<test::ScopedEnvironment> elsewhere;
  for (int i = 0; i < kSteps; ++i) {
    const std::string_view what = steps[i].what;
    // Errors are reported, not thrown, so that the threads always get past every step.
    std::error_code error;
    if (what == "rewritten in place") WriteStore("vantorcfg://vantor5/Languages/Engine=1040\n");
    if (what == "replaced by a rename") std::filesystem::rename(replacement, machine.path() / "settings.txt", error);
    if (what == "another machine") elsewhere.emplace("GAMIFICATION_MACHINE", other_machine.path().string());
    if (what == "removed") std::filesystem::remove(other_machine.path() / "settings.txt", error);
    EXPECT_FALSE(error) << what << ": " << error.message();
    std::unique_lock held(lock);
    step = i;
    turned.notify_all();
    turned.wait(held, [&] { return answered == kThreads * (i + 1); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t)
    for (std::size_t i = 0; i < kSteps; ++i)
      EXPECT_EQ(seen[t][i], steps[i].expected) << "thread " << t << ": " << steps[i].what;
}

// Between two looks at the file the library answers what it found at the last one, and the
// interval between looks is the environment's.
TEST_F(SettingsLibraryTest, BetweenLooksTheLastAnswerHolds) {
  test::ScopedEnvironment hourly("GAMIFICATION_SETTINGS_RECHECK_MS", "3600000");
  WriteStore("vantorcfg://vantor5/Languages/Engine=1036\n");
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kPropertyFound, 1036)) << "the first call looks";
  WriteStore("vantorcfg://vantor5/Languages/Engine=1031\n");
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kPropertyFound, 1036)) << "not looked at again within the hour";
  test::ScopedEnvironment every_call("GAMIFICATION_SETTINGS_RECHECK_MS", "0");
  EXPECT_EQ(Get(kEngineLanguage), std::make_pair(kPropertyFound, 1031)) << "looked at on every call";
}

TEST_F(SettingsLibraryTest, TheLanguageTagFollowsTheStore) {
  using event_manager::google_analytics::MakeLanguageTag;
  EXPECT_EQ(MakeLanguageTag(), "en-US") << "no store";
  WriteStore("vantorcfg://vantor5/Languages/Engine=1036\n");
  EXPECT_EQ(MakeLanguageTag(), "fr-FR");
  WriteStore("vantorcfg://vantor5/Languages/Engine=1031\n");
  EXPECT_EQ(MakeLanguageTag(), "de-DE");
  WriteStore("vantorcfg://vantor5/Languages/Engine=4660\n");  // 0x1234, unknown to the system
  EXPECT_EQ(MakeLanguageTag(), "");
  WriteStore("vantorcfg://vantor5/Languages/Engine=none\n");
  EXPECT_EQ(MakeLanguageTag(), "en-US");
}

TEST_F(SettingsLibraryTest, TheExampleMachinesEngineLanguageIsGerman) {
  test::ScopedEnvironment example_machine("GAMIFICATION_MACHINE", GAMIFICATION_EXAMPLE_MACHINE);
  EXPECT_EQ(event_manager::google_analytics::MakeLanguageTag(), "de-DE");
}

}  // namespace
}  // namespace vtx::settings
