// The stand-in settings store on a clock the test sets: a thread answers what it found last until
// the interval has passed, and then sees what the file holds; another machine folder is seen at
// once. No test here waits: every time is a point the test names.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "property_store.h"
#include "recheck_interval.h"
#include "scoped_environment.h"
#include "temp_folder.h"
#include "test_files.h"

namespace vtx::settings::stand_in {
namespace {

using std::chrono::milliseconds;

// The four texts differ only in the number after the last equals sign, so the text a step gets
// back tells which write the store answered from.
constexpr char kFrench[] = "vantorcfg://vantor5/Languages/Engine=1036\n";
constexpr char kGerman[] = "vantorcfg://vantor5/Languages/Engine=1031\n";
constexpr char kFrenchCanada[] = "vantorcfg://vantor5/Languages/Engine=3084\n";
constexpr char kSpanish[] = "vantorcfg://vantor5/Languages/Engine=3082\n";

// ReadStore answers with a view, and the buffer passed to it ends with this function, so the text
// is copied into a string of its own before returning. A missing store stays nullopt, which keeps
// it apart from a store that is there but empty.
std::optional<std::string> Read(StoreClock::time_point now, StoreClock::duration interval) {
  std::string buffer;
  const std::optional<std::string_view> text = ReadStore(buffer, now, interval);
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The interval runs from the last look at the file, not from the last call. The look at 1000 finds
// French; the calls at 1001 and 1999 repeat it without putting off the next look, which comes at
// 2000, when exactly 1000 ms have passed. Finding nothing counts as a look too: the file exists at
// 999, but the miss at 0 is still the answer.
TEST(PropertyStoreTest, AChangeIsSeenOnceTheIntervalHasPassed) {
  test::TempFolder machine;
  test::TempFolder other_machine;
  test::WriteTestFile(other_machine.path(), "settings.txt", kSpanish);
  test::ScopedEnvironment machine_setting("GAMIFICATION_MACHINE", machine.path().string());
  // Left empty until the last step fills it. Being declared after machine_setting, it is destroyed
  // first, so the two settings of the same variable end in reverse order.
  std::optional<test::ScopedEnvironment> elsewhere;

  enum class Change { kNone, kWriteFrench, kWriteGerman, kWriteFrenchCanada, kRemove, kOtherMachine };
  constexpr milliseconds kInterval{1000};
  // The rows are one running story and not separate cases: the file on disk and the time of the
  // last look carry over from row to row, so moving or adding a row changes what the later ones
  // must expect.
  const struct {
    Change change;  // made just before the call
    int at_ms;      // the call's time
    std::optional<std::string> expected;
    const char* what;
  } steps[] = {
      {Change::kNone, 0, std::nullopt, "no store yet"},
      {Change::kWriteFrench, 999, std::nullopt, "written inside the interval: not looked at"},
      {Change::kNone, 1000, kFrench, "the interval has passed"},
      {Change::kWriteGerman, 1001, kFrench, "rewritten just after a look"},
      {Change::kNone, 1999, kFrench, "the last moment of the interval"},
      {Change::kNone, 2000, kGerman, "looked at again"},
      {Change::kRemove, 2500, kGerman, "removed inside the interval"},
      {Change::kNone, 3000, std::nullopt, "the removal seen"},
      {Change::kWriteFrenchCanada, 3999, std::nullopt, "written again inside the interval"},
      {Change::kNone, 4000, kFrenchCanada, "the new file seen"},
      {Change::kOtherMachine, 4001, kSpanish, "another machine folder is looked at at once"},
  };
  const StoreClock::time_point start{};
  for (const auto& step : steps) {
    switch (step.change) {
      case Change::kNone: break;
      case Change::kWriteFrench: test::WriteTestFile(machine.path(), "settings.txt", kFrench); break;
      case Change::kWriteGerman: test::WriteTestFile(machine.path(), "settings.txt", kGerman); break;
      case Change::kWriteFrenchCanada: test::WriteTestFile(machine.path(), "settings.txt", kFrenchCanada); break;
      case Change::kRemove: std::filesystem::remove(machine.path() / "settings.txt"); break;
      // The last look was at 4000, 1 ms before this step, so the Spanish text can only come from
      // the changed folder and not from the interval running out.
      case Change::kOtherMachine: elsewhere.emplace("GAMIFICATION_MACHINE", other_machine.path().string()); break;
    }
    EXPECT_EQ(Read(start + milliseconds(step.at_ms), kInterval), step.expected)
        << "at " << step.at_ms << " ms: " << step.what;
  }
}

// The time stays at one point for all three calls. No time has passed between them, and that
// already reaches an interval of zero, so both writes show at once.
TEST(PropertyStoreTest, AnIntervalOfZeroLooksOnEveryCall) {
  test::TempFolder machine;
  test::ScopedEnvironment machine_setting("GAMIFICATION_MACHINE", machine.path().string());
  const StoreClock::time_point now{};
  EXPECT_EQ(Read(now, milliseconds(0)), std::nullopt);
  test::WriteTestFile(machine.path(), "settings.txt", kFrench);
  EXPECT_EQ(Read(now, milliseconds(0)), kFrench);
  test::WriteTestFile(machine.path(), "settings.txt", kGerman);
  EXPECT_EQ(Read(now, milliseconds(0)), kGerman);
}

// Only plain digits from 0 to 86400000 are taken, leading zeros included. Whatever else is given
// falls back to 1000 and is not clamped or cut: 86400001 gives 1000 rather than the maximum, and
// "5ms" gives 1000 rather than 5.
TEST(PropertyStoreTest, TheIntervalSetting) {
  const struct {
    std::optional<std::string_view> setting;
    milliseconds expected;
  } cases[] = {
      {std::nullopt, milliseconds(1000)},
      {"", milliseconds(1000)},
      {"0", milliseconds(0)},
      {"250", milliseconds(250)},
      {"00250", milliseconds(250)},
      {"86400000", milliseconds(86400000)},
      {"86400001", milliseconds(1000)},
      {"99999999999999999999999", milliseconds(1000)},
      {"-5", milliseconds(1000)},
      {"+5", milliseconds(1000)},
      {" 5", milliseconds(1000)},
      {"1e3", milliseconds(1000)},
      {"5ms", milliseconds(1000)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecheckIntervalOf(c.setting), c.expected) << (c.setting ? std::string(*c.setting) : "no setting");
}

// The three calls run in one process and expect different results, so RecheckInterval has to read
// the variable each time and must not keep its first answer.
TEST(PropertyStoreTest, TheIntervalComesFromTheEnvironment) {
  {
    test::ScopedEnvironment setting("GAMIFICATION_SETTINGS_RECHECK_MS", "75");
    EXPECT_EQ(RecheckInterval(), milliseconds(75));
  }
  {
    test::ScopedEnvironment setting("GAMIFICATION_SETTINGS_RECHECK_MS", "soon");
    EXPECT_EQ(RecheckInterval(), milliseconds(1000));
  }
  test::ScopedEnvironment no_setting("GAMIFICATION_SETTINGS_RECHECK_MS", std::nullopt);
  EXPECT_EQ(RecheckInterval(), milliseconds(1000));
}

}  // namespace
}  // namespace vtx::settings::stand_in
