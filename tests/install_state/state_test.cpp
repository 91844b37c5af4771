/*
 * Checks how State::load finds an installation in the registry, reads its setup.ini into the
 * SetupIni record, and runs the installer once for a second read when that file cannot be read.
 * The tests describe a machine with MachineBuilder and make its backends current before a State is
 * constructed. Where the start of the installer matters, a second ScopedBackends lays a
 * hand-written process backend over the machine's. The GUID tests mostly need no load, because
 * constructing a SetupIni already makes the random GUID and looks up the persistent one.
 */
#include "install_state/state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

#include "loaded_state.h"
#include "platform/last_error.h"
#include "platform/portable/utf_strings.h"

namespace vtx::provo {
namespace {

using namespace test_state;

TEST(StateFile, CommonSection) {
  struct Case {
    const char* comment;
    const char* setup_ini;
    const char16_t* guid;  // null: the GUID made at construction
    std::int64_t guid_created;
    std::int32_t edition, new_edition;
    const char16_t* product_id;
    const char16_t* cookie;
    bool debug;
    const char16_t* new_provo_exe_path;
  };
  // After a load a missing or unusable Edition is 1, not the -1 of a fresh record, while
  // NewEdition stays at -1. Numbers are read from the front, so "7xyz" gives 7. One beyond its
  // width counts as unusable and is not cut off: 2147483648 is one above the largest 32-bit signed
  // value and gives 1. Debug is true for a nonzero number, so 2 sets it and "yes" does not.
  const Case cases[] = {
      {"every key",
       "[Common]\r\nGUID=Some-Guid\r\nGuidCreated=1700000100\r\nEdition=14\r\nNewEdition=3\r\nProductId=PID\r\n"
       "BuildId=2700\r\nCookie= c=1\r\nDebug=2\r\nNewDirectoryName=Next\r\n",
       u"Some-Guid", 1700000100, 14, 3, u"PID", u" c=1", true, u"C:\\P\\setup\\Next\\provo.exe"},
      {"no [Common]", "[Other]\r\nGUID=elsewhere\r\n", nullptr, 0, 1, -1, u"", u"", false,
       u"C:\\P\\setup\\New\\provo.exe"},
      {"names in other case, numbers followed by letters",
       "[COMMON]\nedition=7xyz\nNEWEDITION= -2\nguidcreated=12 o'clock\nDEBUG=0\n", nullptr, 12, 7, -2, u"", u"", false,
       u"C:\\P\\setup\\New\\provo.exe"},
      {"values without a number", "[Common]\nEdition=abc\nNewEdition=\nGuidCreated=soon\nDebug=yes\n", nullptr, 0, 1,
       -1, u"", u"", false, u"C:\\P\\setup\\New\\provo.exe"},
      {"numbers beyond their width", "[Common]\nEdition=2147483648\nGuidCreated=9223372036854775808\n", nullptr, 0, 1,
       -1, u"", u"", false, u"C:\\P\\setup\\New\\provo.exe"},
      {"an empty new directory name", "[Common]\nNewDirectoryName=\n", nullptr, 0, 1, -1, u"", u"", false,
       u"C:\\P\\setup\\provo.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    const LoadedState loaded = LoadStateFile(c.setup_ini);
    ASSERT_TRUE(loaded.loaded);
    const SetupIni& setup = loaded.state->setup;
    // A file without a GUID must keep the one made at construction, which differs from run to run,
    // so the loader hands it over for comparison.
    EXPECT_EQ(setup.guid, c.guid != nullptr ? std::u16string(c.guid) : loaded.constructed_guid);
    EXPECT_EQ(setup.guid_created, c.guid_created);
    EXPECT_EQ(setup.edition, c.edition);
    EXPECT_EQ(setup.new_edition, c.new_edition);
    EXPECT_EQ(setup.product_id, c.product_id);
    EXPECT_EQ(setup.cookie, c.cookie);
    EXPECT_EQ(setup.debug, c.debug);
    // A missing NewDirectoryName means "New", but one that is present and empty adds no folder, so
    // the path then equals that of the current installer.
    EXPECT_EQ(loaded.state->new_provo_exe_path, c.new_provo_exe_path);
  }
}

TEST(StateFile, FoldersAndPathsOfALoadedState) {
  const LoadedState loaded = LoadStateFile("[Common]\n");
  ASSERT_TRUE(loaded.loaded);
  const State& state = *loaded.state;
  EXPECT_EQ(state.program_folder, u"C:\\P");
  EXPECT_EQ(state.data_folder, u"C:\\D");
  EXPECT_EQ(state.setup_folder, u"C:\\P\\setup");
  // The registry of this machine has no such value, and that leaves the path empty without failing
  // the load.
  EXPECT_EQ(state.qkb_program_folder, u"");
  EXPECT_EQ(state.provo_exe_path, u"C:\\P\\setup\\provo.exe");
  EXPECT_EQ(state.provo_dll_path, u"C:\\P\\setup\\Provo.dll");
  EXPECT_EQ(state.new_provo_dll_path, u"C:\\P\\setup\\New\\Provo.dll");
  EXPECT_EQ(state.setup.folder, u"C:\\P\\setup");
  EXPECT_EQ(state.setup.ini_path, u"C:\\P\\setup\\setup.ini");
  EXPECT_EQ(state.installer_run(), InstallerRun::kNotNeeded);
}

TEST(StateFile, DelayedInstallationOnlyWhenItsSectionIsThere) {
  struct Case {
    const char* comment;
    const char* setup_ini;
    bool needed;
    std::set<std::u16string> components;
  };
  // The list is split at each comma and empty items are kept: "fw,av,fw," gives fw, av, fw and an
  // empty name, and the set folds them into three. A missing list splits into one empty name,
  // whereas a missing section gives no names at all. Component names keep their case, so Fw and fw
  // are two.
  const Case cases[] = {
      {"absent", "[Common]\nEdition=1\n", false, {}},
      {"only nested deeper", "[Common.DelayedInstallation]\nIsNeeded=1\nDelayedComponents=fw\n", false, {}},
      {"needed, no list: one empty name", "[DelayedInstallation]\nIsNeeded=1\n", true, {u""}},
      {"duplicates collapse, empty items stay",
       "[delayedinstallation]\nIsNeeded=0\nDelayedComponents=fw,av,fw,\n",
       false,
       {u"", u"av", u"fw"}},
      {"not a number", "[DelayedInstallation]\nIsNeeded=x\nDelayedComponents=Fw,fw\n", false, {u"Fw", u"fw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    const LoadedState loaded = LoadStateFile(c.setup_ini);
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.state->setup.delayed_installation_needed, c.needed);
    EXPECT_EQ(loaded.state->setup.delayed_components, c.components);
  }
}

TEST(StateLoad, RunsTheInstallerOnceAndOnlyWhenTheStateFileCannotBeRead) {
  enum class Installer { kNone, kWrites, kFails, kExitsSilently };
  struct Case {
    const char* comment;
    bool registered;
    bool state_file;
    Installer installer;
    bool loaded;
    // Counted by the emulated machine, while the next field is what the State says of itself; both
    // are compared so that they cannot drift apart.
    int runs;
    InstallerRun run;
  };
  // The installer is left alone when the file is readable and also when nothing is registered,
  // since then no folder is known to start it from. Once it has run, the second read alone
  // decides, and there is no third.
  const Case cases[] = {
      {"state file readable", true, true, Installer::kWrites, true, 0, InstallerRun::kNotNeeded},
      {"not installed", false, false, Installer::kWrites, false, 0, InstallerRun::kNotNeeded},
      {"no state file, no installer", true, false, Installer::kNone, false, 0, InstallerRun::kCouldNotStart},
      {"the installer writes it", true, false, Installer::kWrites, true, 1, InstallerRun::kRan},
      {"the installer writes nothing", true, false, Installer::kExitsSilently, false, 1, InstallerRun::kRan},
      {"the installer fails", true, false, Installer::kFails, false, 1, InstallerRun::kRan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    if (c.registered) AddInstallation(builder);
    if (c.state_file) builder.File(kStateFile, "[Common]\nEdition=2\n");
    if (c.installer == Installer::kWrites)
      builder.Installer(kSetupFolder, test::InstallerVariant::kWrites, "[Common]\nEdition=3\n");
    if (c.installer == Installer::kFails) builder.Installer(kSetupFolder, test::InstallerVariant::kFails);
    if (c.installer == Installer::kExitsSilently)
      builder.Installer(kSetupFolder, test::InstallerVariant::kExitsSilently);

    const LoadedState loaded = LoadState(builder);
    EXPECT_EQ(loaded.loaded, c.loaded);
    EXPECT_EQ(builder.InstallerRuns(kSetupFolder), c.runs);
    EXPECT_EQ(loaded.state->installer_run(), c.run);
    if (c.loaded) {
      // The state file says 2 and the installer writes 3, so the edition tells which text was
      // loaded.
      EXPECT_EQ(loaded.state->setup.edition, c.state_file ? 2 : 3);
    }
    // Only a successful load sets the paths of the next installer.
    EXPECT_EQ(loaded.state->new_provo_exe_path.empty(), !c.loaded);
  }
}

// An installer that writes the state file and then reports failure: the exit code is not what
// decides, the second read is. It also shows how the installer is started.
class WritingFailingInstaller final : public platform::ProcessesPort {
 public:
  explicit WritingFailingInstaller(std::filesystem::path state_file) : state_file_(std::move(state_file)) {}

  int starts = 0;
  std::u16string application;
  std::u16string command_line;

  platform::Status CreateProcessW(const char16_t* application_name, char16_t* line, std::uint32_t,
                                  platform::ProcessInformation& information) override {
    ++starts;
    application = application_name != nullptr ? application_name : u"";
    command_line = line;
    // The file is written as soon as the process is created. The temporary stream closes at the
    // end of the statement, so the text is on disk before the second read.
    std::ofstream(state_file_, std::ios::binary) << "[Common]\nEdition=12\n";
    information = {&process_, &thread_, 7, 8};
    return platform::kErrorSuccess;
  }
  platform::Status AllowSetForegroundWindow(std::uint32_t) override { return platform::kErrorSuccess; }
  platform::Status ResumeThread(platform::ThreadHandle) override { return platform::kErrorSuccess; }
  platform::Status TerminateProcess(platform::ProcessHandle, std::uint32_t) override { return platform::kErrorSuccess; }
  std::uint32_t WaitForSingleObject(platform::ProcessHandle, std::uint32_t) override { return platform::kWaitObject0; }
  platform::Status GetExitCodeProcess(platform::ProcessHandle, std::uint32_t& exit_code) override {
    // The code is a failure although the file is complete, the combination this class exists for.
    exit_code = 1603;
    return platform::kErrorSuccess;
  }
  platform::Status CloseHandle(void*) override { return platform::kErrorSuccess; }

 private:
  std::filesystem::path state_file_;
  int process_ = 0;
  int thread_ = 0;
};

TEST(StateLoad, ReadsAgainAfterAnInstallerThatFailsAndStartsItByFileName) {
  test::MachineBuilder builder;
  // The stream in the installer creates no folders, so the setup folder must exist on the host
  // before the load.
  AddInstallation(builder).Folder(kSetupFolder);
  const auto machine = builder.Load();
  platform::ScopedBackends machine_scope(machine->backends());
  WritingFailingInstaller installer(builder.HostPath(kStateFile));
  // Only the processes are set. Registry and files must still be answered by the machine in the
  // outer scope, or the load would find no installation.
  platform::Backends only_processes;
  only_processes.processes = &installer;
  platform::ScopedBackends installer_scope(only_processes);

  State state;
  EXPECT_TRUE(state.load());
  EXPECT_EQ(installer.starts, 1);
  EXPECT_EQ(installer.application, u"C:\\P\\setup\\provo.exe");
  EXPECT_EQ(installer.command_line, u"\"C:\\P\\setup\\provo.exe\"");
  EXPECT_EQ(state.setup.edition, 12);
  // The exit code is reached through a pointer, so the test stops here if there is none instead of
  // reading through null.
  ASSERT_NE(state.installer_exit_code(), nullptr);
  EXPECT_EQ(*state.installer_exit_code(), 1603u);
}

TEST(StateLoad, ASetupFolderWithAQuoteStartsNothing) {
  test::MachineBuilder builder;
  // Spliced into a command line, this would start C:\evil.exe with the installer as its argument.
  AddInstallation(builder).String(kProductKey, "SetupFolder", "C:\\evil.exe\" \"C:\\P\\setup");
  const auto machine = builder.Load();
  platform::ScopedBackends machine_scope(machine->backends());
  // The path is just a place for the constructor to write to; with no start expected, the file is
  // never made.
  WritingFailingInstaller installer(builder.HostPath("C:\\P\\unused.ini"));
  platform::Backends only_processes;
  only_processes.processes = &installer;
  platform::ScopedBackends installer_scope(only_processes);

  State state;
  EXPECT_FALSE(state.load());
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidName);
  EXPECT_EQ(installer.starts, 0);
  // The installation is known and its file unreadable, so the installer was wanted. That is why
  // the refused start counts as kCouldNotStart and not as kNotNeeded.
  EXPECT_EQ(state.installer_run(), InstallerRun::kCouldNotStart);
}

TEST(StateLoad, AProgramFolderThatIsNotAbsoluteStartsAndReadsNothing) {
  // The emulated machine refuses relative paths of its own accord; the scripted installer takes
  // any, as the real system does, resolving them against the current folder.
  for (const char* folder : {"", "Vantor", "C:Vantor", "\\Vantor"}) {
    SCOPED_TRACE(folder);
    test::MachineBuilder builder;
    // The data folder is absolute, which leaves the program folder as the sole reason for the
    // refusal.
    builder.String(kProductKey, "ProgramFolder", folder).String(kProductKey, "DataFolder", "C:\\D");
    const auto machine = builder.Load();
    platform::ScopedBackends machine_scope(machine->backends());
    WritingFailingInstaller installer(builder.HostPath("C:\\P\\unused.ini"));
    platform::Backends only_processes;
    only_processes.processes = &installer;
    platform::ScopedBackends installer_scope(only_processes);

    State state;
    EXPECT_FALSE(state.load());
    EXPECT_FALSE(state.installation_found());
    EXPECT_EQ(installer.starts, 0);
    // Such a folder counts as no installation, so the load ends before an installer is considered.
    EXPECT_EQ(state.installer_run(), InstallerRun::kNotNeeded);
    EXPECT_EQ(state.setup.ini_path, u"");
  }
}

TEST(StateLoad, APartVersionThatIsNoNumberLeavesLoadAndTheRecordUntouched) {
  struct Case {
    const char* line;
    bool out_of_range;  // else invalid argument
  };
  // An empty version and "abc" have no digits to convert. 4294967296 is 2 to the power of 32, one
  // above what 32 unsigned bits hold, and so gets the other exception.
  const Case cases[] = {
      {"program=Program,,1", false},
      {"x=Label,abc,1", false},
      {"x=Label,4294967296,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::MachineBuilder builder;
    // The bad line follows a valid vps part, a GUID and an edition. Nothing of these may be left
    // in the record afterwards, so the load has to convert the whole file before it stores a
    // value.
    AddInstallation(builder).File(kStateFile, std::string("[Common]\nEdition=3\nGUID=g\n[product.parts.current]\n"
                                                          "vps=Definitions,5000,1\n") +
                                                  c.line + "\n");
    const auto machine = builder.Load();
    platform::ScopedBackends scope(machine->backends());
    State state;
    // Taken before the load, because the random GUID cannot be known in advance.
    const std::u16string guid = state.setup.guid;
    if (c.out_of_range) {
      EXPECT_THROW(state.load(), std::out_of_range);
    } else {
      EXPECT_THROW(state.load(), std::invalid_argument);
    }
    EXPECT_EQ(state.setup.edition, -1);
    EXPECT_EQ(state.setup.guid, guid);
    EXPECT_TRUE(state.setup.parts_current.empty());
  }
}

// Tests the layout of a random (version 4) GUID: hyphens at 8, 13, 18 and 23, the version digit 4
// at 14, and one of 8, 9, a or b at 19. The length is checked first, so the fixed positions exist.
// The remaining digits are not looked at.
bool IsRandomGuidText(const std::u16string& text) {
  return text.size() == 36 && text[8] == u'-' && text[13] == u'-' && text[14] == u'4' && text[18] == u'-' &&
         std::u16string_view(u"89ab").find(text[19]) != std::u16string_view::npos && text[23] == u'-';
}

TEST(SetupIniGuids, WithoutPersistentGuidBothAreOneFreshRandomText) {
  test::MachineBuilder builder;
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  // The system's precise clock, as the module reads it: std::time may answer from a coarse clock
  // that is still in the previous second when the precise one has passed into the next.
  const auto seconds_now = [] {
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  // The clock is read on both sides of the constructions, so the creation time needs no exact
  // value and must lie between the two readings.
  const std::int64_t before = seconds_now();
  const SetupIni first;
  const SetupIni second;
  const std::int64_t after = seconds_now();

  EXPECT_TRUE(IsRandomGuidText(first.guid)) << platform::portable::ToUtf8(first.guid);
  // Without a stored GUID the persistent one is a copy of the fresh one, not a second random text;
  // the next record must still get a different one.
  EXPECT_EQ(first.persistent_guid, first.guid);
  EXPECT_NE(second.guid, first.guid);
  EXPECT_GE(first.guid_created, before);
  EXPECT_LE(first.guid_created, after);
  EXPECT_EQ(first.persistent_guid_created, first.guid_created);
  EXPECT_EQ(first.edition, -1);
  EXPECT_EQ(first.new_edition, -1);
  EXPECT_TRUE(first.new_directory_name.empty());
}

// The current system with its clock set to a time of the test's.
class FixedClock final : public platform::SystemInfoPort {
 public:
  // Takes the backend that is current at this moment, so the clock has to be constructed before
  // the scope that installs it. Built inside that scope, it would forward its calls to itself
  // without end.
  explicit FixedClock(std::uint64_t file_time) : below_(*platform::Current().system_info), time_(file_time) {}
  platform::Status QueryPerformanceCounter(std::int64_t& count) override {
    return below_.QueryPerformanceCounter(count);
  }
  platform::Status QueryPerformanceFrequency(std::int64_t& frequency) override {
    return below_.QueryPerformanceFrequency(frequency);
  }
  std::uint32_t GetCurrentThreadId() override { return below_.GetCurrentThreadId(); }
  // The one answer that is not passed on, so everything else a SetupIni may ask of the system
  // still works.
  void GetSystemTimeAsFileTime(std::uint64_t& time) override { time = time_; }
  platform::Status GlobalMemoryStatusEx(platform::MemoryStatus& status) override {
    return below_.GlobalMemoryStatusEx(status);
  }
  platform::Status GetDiskFreeSpaceExW(const char16_t* directory, platform::DiskFreeSpace& space) override {
    return below_.GetDiskFreeSpaceExW(directory, space);
  }
  platform::Status GetSystemTimes(platform::SystemTimes& times) override { return below_.GetSystemTimes(times); }
  platform::Status CryptAcquireContextW(const char16_t* container, const char16_t* provider_name,
                                        std::uint32_t provider_type, std::uint32_t flags,
                                        platform::CryptProvider& provider) override {
    return below_.CryptAcquireContextW(container, provider_name, provider_type, flags, provider);
  }
  platform::Status CryptGenRandom(platform::CryptProvider provider, std::uint32_t length,
                                  std::uint8_t* buffer) override {
    return below_.CryptGenRandom(provider, length, buffer);
  }
  platform::Status CryptReleaseContext(platform::CryptProvider provider) override {
    return below_.CryptReleaseContext(provider);
  }

 private:
  platform::SystemInfoPort& below_;
  std::uint64_t time_;
};

TEST(SetupIniGuids, TheCreationTimeIsInSecondsSince1970AndAClockBeforeThenGivesZero) {
  struct Case {
    std::uint64_t file_time;  // 100-nanosecond intervals since 1601
    std::int64_t created;
  };
  // A second has 10,000,000 intervals, and 116444736000000000 of them lie between 1601 and 1970.
  // Fractions are dropped: 19,999,999 intervals past 1970 give 1. A time before 1970 gives 0,
  // where an unsigned subtraction would wrap to a huge number.
  const Case cases[] = {
      {0, 0},
      {116'444'735'999'999'999, 0},  // the last interval before 1970
      {116'444'736'000'000'000, 0},  // 1970-01-01 00:00:00
      {116'444'736'019'999'999, 1},
      {133'444'736'009'999'999, 1700000000},
  };
  for (const Case& c : cases) {
    FixedClock clock(c.file_time);
    // Leaves the other backends unset, so they come from whatever was current before.
    platform::ScopedBackends scope(platform::Backends{.system_info = &clock});
    const SetupIni setup;
    EXPECT_EQ(setup.guid_created, c.created) << c.file_time;
    EXPECT_EQ(setup.persistent_guid_created, c.created) << c.file_time;
  }
}

TEST(SetupIniGuids, PersistentGuidFromTheStorageKey) {
  struct Case {
    const char* comment;
    const char* guid;
    std::optional<const char*> created;            // nothing: no value; "dword": a number, not a string
    const char16_t* expected_guid;                 // null: the random one
    std::optional<std::int64_t> expected_created;  // nothing: the construction time
  };
  // The GUID is taken as written, without a check of its form, so "g" will do. If its creation
  // time is missing or unusable, the result is 0, not the present time. An empty GUID discards the
  // stored time as well: the "1" beside it is ignored, and both values are those of the fresh
  // GUID.
  const Case cases[] = {
      {"upper case, leading number", "ABCDEF01-2345-4678-9ABC-DEF012345678", " 1500000000 seconds",
       u"ABCDEF01-2345-4678-9ABC-DEF012345678", 1500000000},
      {"no creation time", "g", std::nullopt, u"g", 0},
      {"a creation time without a number", "g", "soon", u"g", 0},
      {"a creation time that is no string", "g", "dword", u"g", 0},
      {"an empty GUID counts as missing", "", "1", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    builder.String(kPersistentStorageKey, "GUID", c.guid);
    // Stores the number 5 under the same name; the expected 0 shows that a value of another type
    // is not converted.
    if (c.created && std::string_view(*c.created) == "dword")
      builder.Dword(kPersistentStorageKey, "GuidCreated", 5);
    else if (c.created)
      builder.String(kPersistentStorageKey, "GuidCreated", *c.created);
    const auto machine = builder.Load();
    platform::ScopedBackends scope(machine->backends());
    const SetupIni setup;
    EXPECT_EQ(setup.persistent_guid, c.expected_guid != nullptr ? std::u16string(c.expected_guid) : setup.guid);
    EXPECT_EQ(setup.persistent_guid_created, c.expected_created.value_or(setup.guid_created));
    // The record's own GUID stays random in each case; a stored one never replaces it.
    EXPECT_TRUE(IsRandomGuidText(setup.guid));
  }
}

TEST(SetupIniGuids, AFailedLoadLeavesThePersistentGuidAndTheStateFileDoesNotTouchIt) {
  test::MachineBuilder without_installation;
  without_installation.String(kPersistentStorageKey, "GUID", "kept").String(kPersistentStorageKey, "GuidCreated", "9");
  const LoadedState failed = LoadState(without_installation);
  EXPECT_FALSE(failed.loaded);
  EXPECT_EQ(failed.state->setup.persistent_guid, u"kept");
  EXPECT_EQ(failed.state->setup.persistent_guid_created, 9);
  // With no installation there is no file to replace the GUID, so the one made at construction
  // stays.
  EXPECT_EQ(failed.state->setup.guid, failed.constructed_guid);

  test::MachineBuilder installed;
  AddInstallation(installed)
      .String(kPersistentStorageKey, "GUID", "kept")
      .File(kStateFile, "[Common]\nGUID=from-file\nGuidCreated=100\n");
  const LoadedState loaded = LoadState(installed);
  ASSERT_TRUE(loaded.loaded);
  EXPECT_EQ(loaded.state->setup.guid, u"from-file");
  EXPECT_EQ(loaded.state->setup.guid_created, 100);
  EXPECT_EQ(loaded.state->setup.persistent_guid, u"kept");
  // The storage key has no GuidCreated here, which gives 0. The 100 in the state file belongs to
  // the other GUID and must not leak into this field.
  EXPECT_EQ(loaded.state->setup.persistent_guid_created, 0);
}

}  // namespace
}  // namespace vtx::provo
