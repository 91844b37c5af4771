// Analytics hits of small emulated installations, compared as whole texts, with a fake settings
// library giving the engine language (French, France) and the platform's real locale names.

#include "translation/ga_translator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <latch>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gamification/exceptions.h>

#include "expected_hit.h"
#include "fake_settings.h"
#include "host_event.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"
#include "small_installation.h"

namespace vtx::event_manager::google_analytics {
namespace {

namespace installation = test::small_installation;

// Edition 2 is expected as "Plus". The cookie holds a space, a slash and a two-byte UTF-8 letter,
// so that the hit shows the encoding of each: "ck%207%2F%C3%A9".
constexpr char kSetupIni[] =
    "[Common]\n"
    "GUID=1b4e28ba-2fa1-41d2-883f-0016d3cca427\n"
    "Edition=2\n"
    "Cookie=ck 7/\xC3\xA9\n";
constexpr char kTrackingId[] = "UA-12345-6";

// The twelve parameters of the installation above, for the event of that name.
test::ExpectedHit InstallationHit(std::string event) {
  // The fields not named here keep the defaults of ExpectedHit; a test that expects something else
  // overwrites the field in its copy.
  return {.cid = "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
          .ul = "fr-FR",
          .ea = std::move(event),
          .an = "Plus",
          .av = "10.3.2700",
          .aiid = "ck%207%2F%C3%A9"};
}

std::shared_ptr<IEvent> Event(EventKind kind, EventParameters parameters = {}) {
  return std::make_shared<host::HostEvent>(
      host::HostEventData{1, kind, u"ga_translator_test", 0, std::move(parameters)});
}

// Each test fills builder_, puts the machine in place with Use and only then makes a translator,
// because the constructor already collects the setup information from the ports in force.
class GaTranslatorTest : public ::testing::Test {
 protected:
  // The fake's behaviour is process-wide, so it is set before each test and cleared after it. 1036
  // is French (France), which the hits show as "fr-FR".
  void SetUp() override { test::FakeSettings() = {1036, 0}; }
  void TearDown() override { test::FakeSettings() = {}; }

  // Puts the machine in place, with the fake settings library over it.
  void Use(test::MachineBuilder& builder) {
    machine_ = builder.Load();
    machine_scope_.emplace(machine_->backends());
    // Comes after the machine's scope, since it replaces only the modules port and leaves the
    // machine's other ports in force.
    overrides_scope_.emplace(platform::Backends{.modules = &settings_library_});
  }

  // The installation above with its running version and an empty statistics file.
  std::unique_ptr<GaTranslator> RunningInstallation() {
    installation::AddRunningInstallation(builder_, kSetupIni);
    Use(builder_);
    return std::make_unique<GaTranslator>();
  }

  // The order of these members matters: they are destroyed from the last to the first, so each
  // scope ends before the machine or the fake library whose ports it put in place.
  test::MachineBuilder builder_;
  std::unique_ptr<platform::emulated::EmulatedMachine> machine_;
  std::optional<platform::ScopedBackends> machine_scope_;
  test::FakeSettingsLibrary settings_library_;
  std::optional<platform::ScopedBackends> overrides_scope_;
};

TEST_F(GaTranslatorTest, EachTranslatedIdGivesTheTwelveParametersInOrder) {
  const auto translator = RunningInstallation();
  EXPECT_EQ(translator->Translate(Event({1, 1, 4}), kTrackingId),
            "v=1&tid=UA-12345-6&cid=1b4e28ba-2fa1-41d2-883f-0016d3cca427"
            "&uid=0000000000000000000000000000000000000000000000000000000000000000"
            "&dh=windows.client.vantor&ul=fr-FR&t=event&ec=gamification&ea=ScanScheduled"
            "&an=Plus&av=10.3.2700&aiid=ck%207%2F%C3%A9");
  // Ties the helper to the written-out text, so that the other tests may compare with the helper
  // alone.
  EXPECT_EQ(InstallationHit("ScanScheduled").Text(),
            "v=1&tid=UA-12345-6&cid=1b4e28ba-2fa1-41d2-883f-0016d3cca427"
            "&uid=0000000000000000000000000000000000000000000000000000000000000000"
            "&dh=windows.client.vantor&ul=fr-FR&t=event&ec=gamification&ea=ScanScheduled"
            "&an=Plus&av=10.3.2700&aiid=ck%207%2F%C3%A9")
      << "the helper's order is the order above";
  const std::map<std::int32_t, std::string> names{
      {7, "DatashredderExec"}, {13, "ClientUpdate"}, {14, "InstallTrigger"}, {15, "Remove"}};
  // Each event carries a parameter named "scan", which must leave no trace in the hit, not even
  // for the client update with id 13.
  for (const auto& [id, name] : names)
    EXPECT_EQ(translator->Translate(Event({1, 1, id}, {{u"scan", {EventParameter::kText, u"full", 0}}}), kTrackingId),
              InstallationHit(name).Text())
        << id;
}

TEST_F(GaTranslatorTest, OtherEventsGiveNoHit) {
  const auto translator = RunningInstallation();
  // The first four use translated ids under another group or subgroup; the rest keep 1/1 and use
  // ids without a translation. All three numbers must match for a hit.
  for (const EventKind kind : {EventKind{2, 1, 4}, EventKind{2, 0, 13}, EventKind{1, 0, 4}, EventKind{1, 2, 4},
                               EventKind{1, 1, 19}, EventKind{1, 1, 5}, EventKind{1, 1, 0}, EventKind{1, 1, -4}})
    EXPECT_EQ(translator->Translate(Event(kind), kTrackingId), "")
        << kind.group << "/" << kind.subgroup << "/" << kind.id;
  // A missing event is an error, unlike an unknown one, which gives the empty text.
  EXPECT_THROW(translator->Translate(nullptr, kTrackingId), exceptions::fatal);
}

// An event that answers interface versions no translator knows and counts how often it is asked.
class EventOfOtherVersions final : public host::HostEvent {
 public:
  using HostEvent::HostEvent;
  std::int32_t GetBaseIfcVersion() const override {
    ++asked_;
    return 99;
  }
  std::int32_t GetIfcVersion() const override {
    ++asked_;
    return 98;
  }
  int asked() const { return asked_; }

 private:
  // Mutable because the counting methods are const in the interface.
  mutable int asked_ = 0;
};

TEST_F(GaTranslatorTest, TheEventsInterfaceVersionsAreNeitherAskedNorChecked) {
  const auto translator = RunningInstallation();
  // Covers three paths: a plain hit, the hit that reads parameters and an event that is not
  // translated.
  for (const std::int32_t id : {4, 13, 19}) {
    const auto event =
        std::make_shared<EventOfOtherVersions>(host::HostEventData{1, {1, 1, id}, u"ga_translator_test", 0, {}});
    const std::string expected = id == 4    ? InstallationHit("ScanScheduled").Text()
                                 : id == 13 ? InstallationHit("ClientUpdate").Text()
                                            : std::string();
    EXPECT_EQ(translator->Translate(event, kTrackingId), expected) << id;
    EXPECT_EQ(event->asked(), 0) << id;
  }
}

TEST_F(GaTranslatorTest, AClientUpdateCarriesItsNewAndPreviousVersions) {
  const auto translator = RunningInstallation();
  struct Case {
    const char* comment;
    EventParameters parameters;
    // In both fields nullopt means that the parameter is left out of the hit, while an empty text
    // means that it is sent without a value.
    std::optional<std::string> cd13;
    std::optional<std::string> cd14;
  };
  // The kind decides which member counts: the number 5 is sent although its text is "x". In the
  // first row the space becomes %20 and the letter U+00E9 its two UTF-8 bytes, %C3%A9. In the last
  // row the lone surrogate 0xD800 becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
  const Case cases[] = {
      {"a text and a number",
       {{u"new", {EventParameter::kText, u"2.1 \u00e9", 0}}, {u"previous", {EventParameter::kNumber, u"x", 5}}},
       "2.1%20%C3%A9",
       "5"},
      {"a negative number, no new version", {{u"previous", {EventParameter::kNumber, {}, -42}}}, {}, "-42"},
      {"the extremes of a number",
       {{u"new", {EventParameter::kNumber, {}, std::numeric_limits<std::int64_t>::min()}},
        {u"previous", {EventParameter::kNumber, {}, std::numeric_limits<std::int64_t>::max()}}},
       "-9223372036854775808",
       "9223372036854775807"},
      {"a kind of the host's own is sent empty",
       {{u"new", {3, u"beta", 9}}, {u"previous", {EventParameter::kText, u"", 0}}},
       "",
       ""},
      {"neither: the hit ends with aiid", {{u"other", {EventParameter::kText, u"1", 0}}}, {}, {}},
      {"names in other letter case are other names",
       {{u"New", {EventParameter::kText, u"2", 0}},
        {u"PREVIOUS", {EventParameter::kNumber, {}, 1}},
        {u"new ", {EventParameter::kText, u"3", 0}}},
       {},
       {}},
      {"a text that is not UTF-16 is sent with U+FFFD",
       {{u"new", {EventParameter::kText, std::u16string(1, char16_t(0xD800)) + u"x", 0}}},
       "%EF%BF%BDx",
       {}},
  };
  for (const Case& c : cases) {
    test::ExpectedHit update = InstallationHit("ClientUpdate");
    update.cd13 = c.cd13;
    update.cd14 = c.cd14;
    EXPECT_EQ(translator->Translate(Event({1, 1, 13}, c.parameters), kTrackingId), update.Text()) << c.comment;
  }
  // Only the client update reads parameters.
  EXPECT_EQ(translator->Translate(Event({1, 1, 14}, cases[0].parameters), kTrackingId),
            InstallationHit("InstallTrigger").Text());
}

TEST_F(GaTranslatorTest, TheTrackingIdIsSentAsGivenAndEncoded) {
  const auto translator = RunningInstallation();
  test::ExpectedHit hit = InstallationHit("Remove");
  // The space becomes %20 and the plus %2B; a bare plus could be read as a space by the receiver.
  hit.tid = "UA-1%202%2Bx";
  EXPECT_EQ(translator->Translate(Event({1, 1, 15}), "UA-1 2+x"), hit.Text());
  // An empty id does not suppress the hit; the parameter is sent without a value.
  hit.tid = "";
  EXPECT_EQ(translator->Translate(Event({1, 1, 15}), ""), hit.Text());
}

TEST_F(GaTranslatorTest, NoStatisticsFileMeansNoFingerprintButStillAUid) {
  // AddRunningInstallation would also add the statistics file, so the running version is
  // registered by hand here.
  installation::AddInstallation(builder_, kSetupIni)
      .Dword(installation::kVolatileKey, "RunningVersion", installation::kRunningVersion);
  Use(builder_);
  GaTranslator translator;
  test::ExpectedHit hit = InstallationHit("DatashredderExec");
  // The uid parameter stays in the hit with an empty value, where an empty statistics file gives
  // 64 zeros.
  hit.uid = "";
  EXPECT_EQ(translator.Translate(Event({1, 1, 7}), kTrackingId), hit.Text());
}

TEST_F(GaTranslatorTest, AnUnreadableRunningVersionAndAnUnknownEdition) {
  // No "RunningVersion", an edition without a name, no cookie.
  installation::AddInstallation(builder_, "[Common]\nGUID=1b4e28ba-2fa1-41d2-883f-0016d3cca427\nEdition=5\n")
      .File(installation::kStatsFile, "")
      .String(installation::kVolatileKey, "RunningVersion", "10.3.2700");
  Use(builder_);
  GaTranslator translator;
  test::ExpectedHit hit = InstallationHit("ScanScheduled");
  hit.an = "";
  // The version is stored as a text, not as a number, so it cannot be read. Each of the three
  // parts then shows 4294967295, the largest unsigned 32-bit value, and the hit is still made.
  hit.av = "4294967295.4294967295.4294967295";
  hit.aiid = "";
  EXPECT_EQ(translator.Translate(Event({1, 1, 4}), kTrackingId), hit.Text());
}

// The machine's files, but the state file can be opened only once: it is gone by the time the
// translator reads the running version.
class StateFileReadOnce final : public platform::FilesPort {
 public:
  // Keeps only a reference, so the machine's port must outlive this object.
  explicit StateFileReadOnce(platform::FilesPort& machine) : machine_(machine) {}

  platform::Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                               std::uint32_t creation_disposition, std::uint32_t flags,
                               platform::FileHandle& file) override {
    const std::u16string name(path);
    // The counter rises only for names that end in the state file's name. The first open sees 0
    // and goes through; the second sees 1 and is refused, but is counted as well.
    if (name.ends_with(u"\\setup.ini") && state_file_opens_++ > 0) return platform::kErrorFileNotFound;
    return machine_.CreateFileW(path, access, share_mode, creation_disposition, flags, file);
  }
  // The handles come from the machine's port, so this and the remaining calls pass them on to it
  // unchanged.
  platform::Status LockFileEx(platform::FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t low,
                              std::uint32_t high) override {
    return machine_.LockFileEx(file, flags, offset, low, high);
  }
  platform::Status UnlockFileEx(platform::FileHandle file, std::uint64_t offset, std::uint32_t low,
                                std::uint32_t high) override {
    return machine_.UnlockFileEx(file, offset, low, high);
  }
  platform::Status GetFileSizeEx(platform::FileHandle file, std::uint64_t& size) override {
    return machine_.GetFileSizeEx(file, size);
  }
  platform::Status ReadFile(platform::FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) override {
    return machine_.ReadFile(file, buffer, size, read);
  }
  platform::Status CloseHandle(platform::FileHandle file) override { return machine_.CloseHandle(file); }

  int state_file_opens_ = 0;

 private:
  platform::FilesPort& machine_;
};

TEST_F(GaTranslatorTest, AStateThatNoLongerLoadsForTheRunningVersionGivesVersionZero) {
  installation::AddRunningInstallation(builder_, kSetupIni);
  Use(builder_);
  StateFileReadOnce files(*machine_->backends().files);
  // Replaces the files port alone, above the scopes that Use set up. It must be in place before
  // the translator is made, because both opens happen in the constructor.
  platform::ScopedBackends files_scope(platform::Backends{.files = &files});
  GaTranslator translator;
  EXPECT_EQ(files.state_file_opens_, 2);  // the collection, then the running version's own load
  test::ExpectedHit hit = InstallationHit("ScanScheduled");
  // A state that fails to load gives zeros, in contrast to a loaded state with an unreadable
  // version, which gives 4294967295 in each part.
  hit.av = "0.0.0";
  EXPECT_EQ(translator.Translate(Event({1, 1, 4}), kTrackingId), hit.Text());
}

TEST_F(GaTranslatorTest, ATranslatorWithoutSetupInformationIsNeverMade) {
  struct Case {
    const char* comment;
    std::function<void(test::MachineBuilder&)> build;
  };
  // The second case has everything the first lacks, yet no ProgramData setting; either gap alone
  // is enough to fail.
  const Case cases[] = {
      {"no installation", [](test::MachineBuilder& b) { b.Environment("ProgramData", "C:\\ProgramData"); }},
      {"no common application data folder",
       [](test::MachineBuilder& b) {
         b.String(installation::kProductKey, "ProgramFolder", "C:\\P")
             .String(installation::kProductKey, "DataFolder", "C:\\D")
             .File(installation::kStateFile, kSetupIni);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    c.build(builder);
    const auto machine = builder.Load();
    // Each case has a machine of its own, and its scope is declared after it so that it ends
    // first.
    platform::ScopedBackends scope(machine->backends());
    try {
      GaTranslator translator;
      // Reached only when the constructor returned, which is the failure this test looks for.
      ADD_FAILURE() << "no exception";
    } catch (const exceptions::error& failure) {
      // Both causes give the same text and code, so a host cannot tell them apart by these.
      EXPECT_STREQ(failure.what(), "Getting of Setup Info failed.");
      EXPECT_EQ(failure.code(), -1);
    }
  }
}

TEST_F(GaTranslatorTest, TheLanguageIsReadForEveryHitAndNothingElseChangesAfterConstruction) {
  const auto translator = RunningInstallation();
  // The installation changes under the translator: it keeps what it collected.
  std::filesystem::remove(builder_.HostPath(installation::kStatsFile));
  // If the translator read the state again, the hits below would show another cid, edition and
  // cookie; they still expect the old ones.
  builder_.File(installation::kStateFile, "[Common]\nGUID=00000000-0000-4000-8000-000000000000\nEdition=3\nCookie=z\n");
  // 1031 is German (Germany). The same translator must answer "de-DE" on its next hit, with no new
  // construction.
  test::FakeSettings().engine_language = 1031;
  test::ExpectedHit hit = InstallationHit("ScanScheduled");
  hit.ul = "de-DE";
  EXPECT_EQ(translator->Translate(Event({1, 1, 4}), kTrackingId), hit.Text());
  test::FakeSettings().engine_language = 0x1234;  // a locale the system does not know
  // An unknown locale empties the parameter but does not stop the hit.
  hit.ul = "";
  EXPECT_EQ(translator->Translate(Event({1, 1, 4}), kTrackingId), hit.Text());
}

TEST_F(GaTranslatorTest, TheInterfaceAnswersOfATranslatorThatSendsNothing) {
  const auto translator = RunningInstallation();
  // Calls go through the interface type, so the test covers what a host can reach without knowing
  // the class.
  IEventTranslator& as_host_sees_it = *translator;
  EXPECT_EQ(as_host_sees_it.GetBaseIfcVersion(), 1);
  EXPECT_EQ(as_host_sees_it.GetIfcVersion(), 6);
  EXPECT_NE(as_host_sees_it.GetModuleAddress(), nullptr);
  EXPECT_FALSE(as_host_sees_it.SetOption(u"batch", u"1"));
  EXPECT_FALSE(as_host_sees_it.Accumulate(Event({1, 1, 4})));
  // Neither notification returns anything to compare; the test only needs them to come back
  // without an exception.
  as_host_sees_it.OnHitSent("v=1");
  as_host_sees_it.OnHitFailed("v=1", 12029);
  EXPECT_EQ(translator->setup_info().edition, 2);
}

TEST(ParameterText, TextsNumbersAndKindsOfTheHostsOwn) {
  struct Case {
    std::int32_t kind;
    const char16_t* text;
    std::int64_t number;
    const char* expected;
  };
  // Each row also fills the member that must be ignored or leaves it empty: a text with number 7
  // gives the text, and a number 0 with text "12" gives "0". U+1F600 is a surrogate pair in UTF-16
  // and must become one four-byte UTF-8 sequence. Kinds that are neither text nor number give an
  // empty text.
  const Case cases[] = {
      {EventParameter::kText, u"2.1.0", 7, "2.1.0"},
      {EventParameter::kText, u"\u00e9\U0001F600", 0, "\xC3\xA9\xF0\x9F\x98\x80"},
      {EventParameter::kText, u"", 0, ""},
      {EventParameter::kNumber, u"12", 0, "0"},
      {EventParameter::kNumber, u"", 1200, "1200"},
      {EventParameter::kNumber, u"", -7, "-7"},
      {0, u"t", 5, ""},
      {3, u"t", 5, ""},
      {-1, u"t", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParameterText(EventParameter{c.kind, c.text, c.number}), c.expected);
}

TEST_F(GaTranslatorTest, ManyThreadsTranslateOnOneTranslatorAndOnSeveral) {
  installation::AddRunningInstallation(builder_, kSetupIni);
  Use(builder_);
  const auto shared = std::make_shared<GaTranslator>();
  test::ExpectedHit update_hit = InstallationHit("ClientUpdate");
  update_hit.cd13 = "3.0";
  update_hit.cd14 = "-1";
  // The threads only read this map, so they share it without a lock. Ids 19 and 5 mix events
  // without a hit into the load.
  const std::map<std::int32_t, std::string> expected{
      {4, InstallationHit("ScanScheduled").Text()},
      {7, InstallationHit("DatashredderExec").Text()},
      {13, update_hit.Text()},
      {14, InstallationHit("InstallTrigger").Text()},
      {15, InstallationHit("Remove").Text()},
      {19, ""},
      {5, ""},
  };
  // Sent with every event, though only id 13 may show it; in the other hits it must not appear.
  const EventParameters update{{u"new", {EventParameter::kText, u"3.0", 0}},
                               {u"previous", {EventParameter::kNumber, {}, -1}}};
  constexpr int kThreads = 8;
  constexpr int kEventsPerThread = 150;
  std::atomic<int> wrong{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Even threads share one translator; odd ones make their own, at the same time.
      const std::shared_ptr<GaTranslator> translator = t % 2 == 0 ? shared : std::make_shared<GaTranslator>();
      // Threads with a translator of their own have made it by now, so translation starts on all
      // eight together.
      start.arrive_and_wait();
      for (int i = 0; i < kEventsPerThread; ++i) {
        auto row = expected.begin();
        // Starts each thread at another row and walks round the seven rows in order of id: thread
        // 3 at step 5 gives 8 % 7 = 1, the second row, id 5.
        std::advance(row, static_cast<std::size_t>(t + i) % expected.size());
        // Mismatches are only counted here, in an atomic, and judged once after the joins.
        if (translator->Translate(Event({1, 1, row->first}, update), kTrackingId) != row->second) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
