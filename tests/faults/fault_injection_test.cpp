// Every port call of the module's top operations made to fail in turn, on a copy of the example
// machine: for each, the answer must be the one documented for that failure, everything acquired
// must be released, and nothing may crash or throw what the operation never throws. The runs are
// made in one fixed order, since two of the operations keep what they resolved for the life of
// the process (the settings library's function, the fingerprint cache, the seeded generator).
// Small machines of their own then take the paths the example machine never takes.
//
// A run with call k failing is made for k = 1, 2, ... until a run makes fewer than k calls: the
// operations are deterministic, so calls 1 to k-1 of run k are those of the clean run, and the
// last run is the clean one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gamification/exceptions.h>

#include "expected_hit.h"
#include "fake_settings.h"
#include "fault_layer.h"
#include "fingerprint/smbios_identity.h"
#include "fingerprint/fingerprint_explanation.h"
#include "fingerprint/hardware_fingerprint.h"
#include "frame/delayed_import.h"
#include "frame/lifetime_object.h"
#include "frame/version_check.h"
#include "hardware_fixtures.h"
#include "host_event.h"
#include "install_state/known_folders.h"
#include "install_state/setup_info.h"
#include "install_state/state.h"
#include "platform/backends.h"
#include "machine_builder.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/loaded_library.h"
#include "platform/portable/utf_strings.h"
#include "random/fake_system_info.h"
#include "random/random_generator.h"
#include "random/random_seed.h"
#include "sibling/zorbel_module.h"
#include "temp_folder.h"
#include "test_binaries.h"
#include "translation/ga_translator.h"
#include "translation/language_tag.h"
#include "translation/zorbel_translator.h"

namespace vtx::test::faults {
namespace {

namespace fs = std::filesystem;
using platform::portable::ToUtf8;

// The example machine's answers (examples/machine, docs/machine.md), with the engine language
// French (1036) from the fake settings library.
constexpr char kSetupGuid[] = "9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d";
constexpr char kPersistentGuid[] = "5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f";
constexpr char kFingerprint[] = "CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822";
constexpr char kDiskDigest[] = "CD5B7FFC9EDA3CBCB0BC303B51623033";
constexpr char kZeroDigest[] = "00000000000000000000000000000000";
constexpr char kDataFolder[] = "C:\\ProgramData\\VANTOR Software\\Vantor";
constexpr char kTrackingId[] = "UA-12345-6";
constexpr char kSetupFailed[] = "throws Getting of Setup Info failed.";
constexpr char kModuleLoadFailed[] = "throws 126 Module load failed.";

std::string Hit(const std::string& uid, const std::string& ul, const std::string& av) {
  return test::ExpectedHit{
      .cid = kSetupGuid, .uid = uid, .ul = ul, .ea = "ScanScheduled", .an = "Free", .av = av, .aiid = "example"}
      .Text();
}

// One line of the table.
struct Row {
  std::string scenario;
  PortCall call;
  std::string outcome;
  std::string expected;
  std::string held;  // what a run left held, empty when balanced
};

std::vector<Row>& Table() {
  static std::vector<Row> rows;
  return rows;
}

std::string HeldText(const FaultLayer& layer, int libraries_expected) {
  std::string text;
  for (const auto& [kind, count] : layer.Held()) text += kind + " " + std::to_string(count) + "; ";
  if (layer.LibrariesHeld() != libraries_expected)
    text += "libraries " + std::to_string(layer.LibrariesHeld()) + " (expected " + std::to_string(libraries_expected) +
            "); ";
  return text;
}

// Runs `operation` with call k failing, for k = 1, 2, ... (see the top of the file); `expect`
// says what the run with that call failing must answer, `clean` what the clean run answers.
// `libraries` says how many libraries may stay loaded after a run (a resolved import keeps its
// library), given its answer. `always_fail` are failed in every run besides.
void Drive(const std::string& scenario, FaultLayer& layer, const std::function<std::string()>& operation,
           const std::function<std::string(const PortCall&, const std::vector<PortCall>&)>& expect,
           const std::string& clean, const std::function<int(const std::string&)>& libraries,
           std::set<int> always_fail = {}, int first = 1, bool record_first = true) {
  // The clean run's calls, for expectations that look at what a failed call was about to do
  // (a registry key is opened for one value at a time). Not for operations that keep what they
  // resolve: their clean run must come last.
  std::vector<PortCall> clean_calls;
  if (record_first) {
    layer.Start(always_fail);
    try {
      operation();
    } catch (...) {
    }
    clean_calls = layer.calls();
  }
  for (int k = first;; ++k) {
    std::set<int> fail = always_fail;
    fail.insert(k);
    const int libraries_before = layer.LibrariesHeld();
    layer.Start(fail);
    std::string outcome;
    try {
      outcome = operation();
    } catch (const std::exception& failure) {
      outcome = std::string("unexpected exception: ") + failure.what();
    } catch (...) {
      outcome = "unexpected exception";
    }
    const std::vector<PortCall> calls = layer.calls();
    const int libraries_kept = libraries(outcome);
    std::string held = HeldText(layer, libraries_before + libraries_kept);
    if (static_cast<int>(calls.size()) < k) {
      // The clean run.
      EXPECT_EQ(outcome, clean) << scenario << ": the run without a failure";
      EXPECT_EQ(held, "") << scenario << ": the run without a failure";
      break;
    }
    const PortCall& failed = calls[static_cast<std::size_t>(k - 1)];
    const std::string expected = expect(failed, record_first ? clean_calls : calls);
    EXPECT_EQ(outcome, expected) << scenario << ": call " << k << " " << failed.function << " " << failed.target
                                 << " failing with " << failed.answer;
    EXPECT_EQ(held, "") << scenario << ": call " << k << " " << failed.function << " " << failed.target;
    Table().push_back({scenario, failed, outcome, expected, held});
  }
}

// A sibling library's import: the module's own handle and file name (which name the folder the
// library is loaded from), the load, then the symbol's lookup, call 4.
constexpr int kLookupCall = 4;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The example machine in a temporary folder, with an installer in its setup folder (when setup.ini
// cannot be read the machine starts the build's stand-in in its place, set by provo.ini to exit at
// once without writing, so the file reads again as before), under the fault layer and the fake
// settings library.
class FaultInjection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder("faults");
    fs::copy(GAMIFICATION_EXAMPLE_MACHINE, folder_->path(), fs::copy_options::recursive);
    const fs::path setup = folder_->path() / "drives" / "c" / "Program Files" / "Vantor" / "setup";
    const fs::path program = BuiltProgram("provo.exe");
    fs::copy_file(program, setup / program.filename(), fs::copy_options::overwrite_existing);
    std::FILE* ini = std::fopen((setup / "provo.ini").string().c_str(), "wb");
    ASSERT_NE(ini, nullptr);
    std::fputs("[Provo]\nVariant=exit\n", ini);
    std::fclose(ini);
    machine_ = new platform::emulated::EmulatedMachine(folder_->path());
  }
  static void TearDownTestSuite() {
    delete machine_;
    delete folder_;
  }

  void SetUp() override { FakeSettings() = {1036, 0}; }
  void TearDown() override { FakeSettings() = {}; }

  static TempFolder* folder_;
  static platform::emulated::EmulatedMachine* machine_;
};

TempFolder* FaultInjection::folder_ = nullptr;
platform::emulated::EmulatedMachine* FaultInjection::machine_ = nullptr;

// The settings library is loaded by the first language tag of the process, so this runs first.
TEST_F(FaultInjection, TheLanguageTagAndItsSettingsLibrary) {
  FakeSettingsLibrary settings;
  platform::Backends below = machine_->backends();
  below.modules = &settings;
  FaultLayer layer(below);
  const platform::ScopedBackends scope(layer.backends());
  const auto tag = [] { return event_manager::google_analytics::MakeLanguageTag(); };
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    // Without the library (its folder, the module's own, unknown), or without its function, the
    // engine language is 1033.
    if (call.function == "GetModuleHandleExW" || call.function == "GetModuleFileNameW" ||
        call.function == "LoadLibraryW" || call.function == "GetProcAddress")
      return "en-US";
    // The library's load balanced after a missing function, whatever FreeLibrary answers.
    if (call.function == "FreeLibrary") return "en-US";
    if (call.function == "GetLocaleInfoA" && Contains(call.target, "language")) return "FR";
    if (call.function == "GetLocaleInfoA" && Contains(call.target, "country")) return "fr-";
    return "unexpected call";
  };
  // Until the function is resolved no library stays; once it is, the library does, for good.
  const auto libraries = [&layer](const std::string&) {
    const std::vector<PortCall>& calls = layer.calls();
    constexpr std::size_t kLoad = kLookupCall - 2, kLookup = kLookupCall - 1;  // indexes of calls 3 and 4
    const bool resolved = calls.size() > kLookup && calls[kLoad].function == "LoadLibraryW" && !calls[kLoad].injected &&
                          calls[kLookup].function == "GetProcAddress" && !calls[kLookup].injected;
    return resolved ? 1 : 0;
  };
  // A second failure after a missing function: the library is freed whatever FreeLibrary says,
  // and the tag is made for 1033. Call kLookupCall is the function's lookup.
  const auto expect_english = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    if (call.function == "FreeLibrary") return "en-US";
    if (call.function == "GetLocaleInfoA" && Contains(call.target, "1033 language")) return "US";
    if (call.function == "GetLocaleInfoA" && Contains(call.target, "1033 country")) return "en-";
    return "unexpected call";
  };
  Drive(
      "language tag, function missing", layer, tag, expect_english, "en-US", [](const std::string&) { return 0; },
      {kLookupCall}, kLookupCall + 1, false);
  Drive("language tag, settings library not loaded yet", layer, tag, expect, "fr-FR", libraries, {}, 1, false);
  Drive(
      "language tag", layer, tag, expect, "fr-FR", [](const std::string&) { return 0; }, {}, 1, false);
}

// CollectSetupInfo, then an analytics translator and its hit.
TEST_F(FaultInjection, TheSetupInformationAndTheAnalyticsTranslator) {
  const platform::ScopedBackends machine_scope(machine_->backends());
  // What the process keeps is there first: the fingerprint (its computation has a scenario of its
  // own) and the generator's seed (likewise); the settings function came with the test above.
  fingerprint::HardwareFingerprint cached{};
  ASSERT_EQ(fingerprint::GetHardwareFingerprint(nullptr, &cached), 0u);
  random::NextRandom64();
  ASSERT_EQ(event_manager::google_analytics::MakeLanguageTag(), "fr-FR");

  FaultLayer layer(machine_->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = [&layer] {
    layer.Step("CollectSetupInfo");
    provo::SetupInfo info;
    const bool collected = provo::CollectSetupInfo(info);
    std::string outcome = std::string("collect ") + (collected ? "true" : "false");
    outcome += " pguid " + std::string(ToUtf8(info.persistent_guid) == kPersistentGuid ? "stored" : "random");
    outcome += " data " + ToUtf8(info.data_folder);
    if (collected) {
      outcome += " mid " + ToUtf8(info.mid) + " uid " + (info.hardware_fingerprint.empty() ? "empty" : "set");
      outcome += " defs " + ToUtf8(info.definitions_folder);
      outcome += std::string(" fw ") + (info.fw_reboot_pending ? "1" : "0");
      outcome += std::string(" internal ") + (info.internal_build ? "1" : "0");
    }
    layer.Step("GaTranslator");
    std::unique_ptr<event_manager::google_analytics::GaTranslator> translator;
    try {
      translator = std::make_unique<event_manager::google_analytics::GaTranslator>();
    } catch (const exceptions::error& failure) {
      return outcome + " | throws " + failure.what();
    }
    layer.Step("Translate");
    const auto event = std::make_shared<host::HostEvent>(host::HostEventData{1, {1, 1, 4}, u"faults", 0, {}});
    return outcome + " | " + translator->Translate(event, kTrackingId);
  };

  const auto outcome = [](const char* collect, const std::string& translator) {
    return std::string(collect) + " | " + translator;
  };
  const std::string collect_clean =
      "collect true pguid stored data C:\\ProgramData\\VANTOR Software\\Vantor"
      " mid 7f3a9c2e51d84b06 uid set defs C:\\Program Files\\Vantor\\defs\\00001388"
      " fw 1 internal 0";
  const std::string hit_clean = Hit(kFingerprint, "fr-FR", "10.3.2700");
  const std::string clean = outcome(collect_clean.c_str(), hit_clean);

  const auto expect = [&](const PortCall& call, const std::vector<PortCall>& calls) -> std::string {
    std::string collect = collect_clean;
    std::string hit = hit_clean;
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
      const auto at = text.find(from);
      if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    // A call that failed in the clean run too changes nothing by failing otherwise; releases
    // that report a failure change nothing either.
    const bool release = Contains(call.function, "Close") || call.function == "UnlockFileEx";
    // The translator's second installation state, the one for the running version, comes after
    // the last reboot marker.
    bool version_state = false;
    if (call.step == "GaTranslator") {
      for (const PortCall& earlier : calls) {
        if (earlier.index >= call.index) break;
        if (earlier.step == "GaTranslator" && Contains(earlier.target, "FwReboot.txt")) version_state = true;
      }
    }
    std::string effect = "none";
    // A key is opened for one value: the failed open is about the value the clean run read next.
    std::string t = call.target;
    if (call.function == "RegOpenKeyExW" && call.index < static_cast<int>(calls.size()) &&
        calls[static_cast<std::size_t>(call.index)].function == "RegQueryValueExW")
      t = calls[static_cast<std::size_t>(call.index)].target;
    if (release) {
      effect = "none";
    } else if (Contains(t, "VantorPersistentStorage")) {
      // The persistent GUID's key or its "GUID" value unreadable: the random GUID is used.
      if (Contains(t, ": GUID") && !Contains(t, ": GuidCreated")) effect = "random persistent guid";
    } else if (Contains(t, "VANTOR Software\\Vantor\\Volatile")) {
      effect = "no running version";
    } else if (Contains(t, "VANTOR Software\\Vantor") && !Contains(t, "[64]") &&
               (Contains(t, ": ProgramFolder") || Contains(t, ": DataFolder"))) {
      // The installation's key or one of its two required values unreadable: no other candidate
      // holds the installation, so it is not found.
      effect = "installation not found";
    } else if (Contains(t, "Stats.ini")) {
      effect = "no statistics";
    } else if (Contains(t, "FwReboot.txt")) {
      effect = "no firewall marker";
    } else if (call.function == "GetLocaleInfoA") {
      effect = Contains(t, "language") ? "no language" : "no country";
    }
    // setup.ini unreadable: the installer runs and the file reads again. servers.def and
    // defs\vtxdefs.ini unreadable: their defaults, which the example's files also say. The
    // shell's folder unavailable: the registry's Shell Folders give the same folder.
    const bool in_collect = call.step == "CollectSetupInfo";
    const bool in_translator = call.step == "GaTranslator";
    if (effect == "random persistent guid") {
      if (in_collect) replace(collect, "pguid stored", "pguid random");
    } else if (effect == "installation not found") {
      if (in_collect) collect = std::string("collect false pguid stored data ") + kDataFolder;
      if (in_translator && !version_state) hit = kSetupFailed;
      if (in_translator && version_state) replace(hit, "av=10.3.2700", "av=0.0.0");
    } else if (effect == "no running version") {
      replace(hit, "av=10.3.2700", "av=4294967295.4294967295.4294967295");
    } else if (effect == "no statistics") {
      if (in_collect) {
        replace(collect, "mid 7f3a9c2e51d84b06", "mid ");
        replace(collect, "uid set", "uid empty");
      }
      if (in_translator) replace(hit, std::string("uid=") + kFingerprint, "uid=");
    } else if (effect == "no firewall marker") {
      if (in_collect) replace(collect, "fw 1", "fw 0");
    } else if (effect == "no language") {
      replace(hit, "ul=fr-FR", "ul=FR");
    } else if (effect == "no country") {
      replace(hit, "ul=fr-FR", "ul=fr-");
    }
    return collect + " | " + hit;
  };
  Drive("setup information and analytics hit", layer, operation, expect, clean, [](const std::string&) { return 0; });
}

// One fresh computation of the fingerprint, as its first one in a process runs.
TEST_F(FaultInjection, TheHardwareFingerprint) {
  FaultLayer layer(machine_->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = [] { return fingerprint::ExplainHardwareFingerprint().fingerprint; };
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    // Without the firmware table the identity driver is asked, which this machine lacks: no
    // firmware input, a zero firmware digest. Every disk step that fails is covered by the
    // others: a failed system disk lookup means disk 0, which is the system disk here, and the
    // three readers left agree on the serial.
    if (call.function == "GetSystemFirmwareTable") return std::string(kDiskDigest) + kZeroDigest;
    return kFingerprint;
  };
  Drive("hardware fingerprint", layer, operation, expect, kFingerprint, [](const std::string&) { return 0; });
}

// The generator's seed, from entropy sources that answer fixed values, so that the runs can be
// compared with the clean one.
TEST_F(FaultInjection, TheRandomSeed) {
  random::FakeSystemInfo sources;
  sources.counters = {std::int64_t{123456789012}, std::int64_t{123456799012}};
  sources.thread_id = 4242;
  platform::MemoryStatus memory;
  memory.available_physical = 0x1234'5678'9ABCull;
  memory.available_page_file = 0x0FED'CBA9'8765ull;
  sources.memory = memory;
  sources.disk = platform::DiskFreeSpace{0x5555'AAAA'1234ull, 0, 0};
  sources.times = platform::SystemTimes{0x1111'2222'3333ull, 0x4444'5555'6666ull, 0x7777'8888'9999ull};
  sources.crypt_context = true;
  sources.crypt_bytes = std::array<std::uint8_t, 8>{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  platform::Backends below = machine_->backends();
  below.system_info = &sources;
  FaultLayer layer(below);
  const platform::ScopedBackends scope(layer.backends());

  std::uint64_t clean_seed = 0;
  {
    layer.Start();
    sources.counters = {std::int64_t{123456789012}, std::int64_t{123456799012}};
    clean_seed = random::MakeRandomSeed();
  }
  const auto operation = [&] {
    sources.counters = {std::int64_t{123456789012}, std::int64_t{123456799012}};
    const std::uint64_t seed = random::MakeRandomSeed();
    return std::string(seed == clean_seed ? "seed as the clean one" : "seed without that source");
  };
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    // Every source whose call fails is skipped (a clock that cannot be read counts 0); the
    // context's release changes nothing.
    if (call.function == "CryptReleaseContext") return "seed as the clean one";
    return "seed without that source";
  };
  Drive("random seed", layer, operation, expect, "seed as the clean one", [](const std::string&) { return 0; });
  EXPECT_EQ(sources.contexts_open, 0);
}

// A telemetry translator on a telemetry library not yet loaded: every run has an import of its
// own, as the first event of a process would.
TEST_F(FaultInjection, TheTelemetryLibraryLoad) {
  FaultLayer layer(machine_->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = [] {
    gamification::detail::DelayedImport import(event_manager::zorbel::kLibraryName,
                                               event_manager::zorbel::detail::kCreateModuleSymbol);
    gamification::ZorbelTranslator translator(import);
    const auto event = std::make_shared<host::HostEvent>(host::HostEventData{3, {1, 1, 13}, u"faults", 0, {}});
    try {
      const auto result = translator.Translate(event);
      std::string path;
      if (result.event)
        for (const std::int32_t step : result.event->GetPath()) path += std::to_string(step) + ".";
      return "status " + std::to_string(result.status) + " path " + path;
    } catch (const exceptions::error& failure) {
      return "throws " + std::to_string(failure.code()) + " " + failure.what();
    }
  };
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    if (call.function == "GetModuleHandleExW" || call.function == "GetModuleFileNameW" ||
        call.function == "LoadLibraryW" || call.function == "GetProcAddress")
      return kModuleLoadFailed;
    return "status 1 path 1.3.";
  };
  // The library stays loaded once its factory was had, and only then.
  Drive("telemetry library load", layer, operation, expect, "status 1 path 1.3.",
        [](const std::string& outcome) { return outcome == kModuleLoadFailed ? 0 : 1; });
  // A second failure after a missing factory: the attempt's load is still given back.
  layer.Start();
  operation();
  ASSERT_GE(layer.calls().size(), static_cast<std::size_t>(kLookupCall));
  ASSERT_EQ(layer.calls()[kLookupCall - 1].function, "GetProcAddress");
  Drive(
      "telemetry library, factory missing", layer, operation,
      [](const PortCall&, const std::vector<PortCall>&) -> std::string { return kModuleLoadFailed; }, kModuleLoadFailed,
      [](const std::string&) { return 0; }, {kLookupCall}, kLookupCall + 1);
}

// The installer's run: setup.ini unreadable at first, so State::load starts the installer, waits
// for it and reads the file again; each call from the installer's start on fails in turn.
TEST_F(FaultInjection, TheInstallerRun) {
  FaultLayer layer(machine_->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = [] {
    provo::State state;
    const bool loaded = state.load();
    const char* run = state.installer_run() == provo::InstallerRun::kRan             ? "ran"
                      : state.installer_run() == provo::InstallerRun::kCouldNotStart ? "could not start"
                                                                                     : "not needed";
    return std::string("load ") + (loaded ? "true" : "false") + ", installer " + run;
  };
  // Where the first open of setup.ini lies, from a clean run.
  layer.Start();
  operation();
  int open = 0;
  for (const PortCall& call : layer.calls())
    if (call.function == "files.CreateFileW" && Contains(call.target, "setup.ini")) {
      open = call.index;
      break;
    }
  ASSERT_GT(open, 0);
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    // Not started, or started and not let run (it is ended): the state does not load.
    if (call.function == "CreateProcessW") return "load false, installer could not start";
    if (call.function == "ResumeThread") return "load false, installer could not start";
    // The second read of the state file failing: it stays unreadable.
    if (Contains(call.target, "setup.ini") && (call.function == "files.CreateFileW" || call.function == "LockFileEx" ||
                                               call.function == "GetFileSizeEx" || call.function == "ReadFile"))
      return "load false, installer ran";
    // The foreground permission, the wait, the exit code and the releases change nothing: the
    // exit code is not consulted.
    return "load true, installer ran";
  };
  Drive(
      "installer run", layer, operation, expect, "load true, installer ran", [](const std::string&) { return 0; },
      {open}, open + 1);
  // A second failure after the installer could not be resumed: it is ended and its handles
  // closed whatever the ending answers.
  layer.Start({open});
  operation();
  int resume = 0;
  for (const PortCall& call : layer.calls())
    if (call.function == "ResumeThread") resume = call.index;
  ASSERT_GT(resume, open);
  Drive(
      "installer run, not resumed", layer, operation,
      [](const PortCall&, const std::vector<PortCall>&) -> std::string {
        return "load false, installer could not start";
      },
      "load false, installer could not start", [](const std::string&) { return 0; }, {open, resume}, resume + 1);
}

// Machines of their own for the paths the example machine never takes.
using test::Bytes;

std::string IdentityOutcome() {
  fingerprint::SmbiosIdentity identity;
  fingerprint::SmbiosSourceSteps steps;
  fingerprint::ReadSmbiosIdentity(identity, &steps);
  const auto source = [&](int index) {
    const platform::Status status = steps.status[static_cast<std::size_t>(index)];
    return status == fingerprint::SmbiosSourceSteps::kNotTried ? std::string("-") : std::to_string(status);
  };
  return "firmware " + source(0) + " memory " + source(1) + " driver " + source(2) + " | status " +
         std::to_string(identity.status) + " serial " + identity.system_serial_number + " memory parts " +
         identity.memory_part_numbers;
}

// Windows XP without a firmware table call: the table from physical memory; when that fails the
// driver, which this machine lacks (1060), and no identity at all.
TEST(FaultInjectionPaths, TheWindowsXpPhysicalMemory) {
  test::MachineBuilder builder;
  test::WriteText(builder.folder() / "system.txt", "WindowsVersion=5.1.2600\n");
  test::PutPhysicalMemory(builder.folder(), test::XpPhysicalMemory(test::FullTable()));
  const auto machine = builder.Load();
  FaultLayer layer(machine->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    // Unmapping and closing report their failure to nobody: the table was copied by then.
    if (call.function == "UnmapViewOfSection" || call.function == "CloseSection")
      return "firmware - memory 0 driver - | status 0 serial SYS-1234 memory parts ABCD";
    const char* memory = call.function == "NtOpenSection"      ? "5"
                         : call.function == "MapViewOfSection" ? "8"
                         : call.function == "ReadView"         ? "998"
                                                               : "unexpected call";
    return std::string("firmware - memory ") + memory + " driver 1060 | status 1060 serial  memory parts ";
  };
  Drive("SMBIOS from physical memory (XP)", layer, IdentityOutcome, expect,
        "firmware - memory 0 driver - | status 0 serial SYS-1234 memory parts ABCD",
        [](const std::string&) { return 0; });
}

// No firmware table: the identity driver's service is started and its device asked.
TEST(FaultInjectionPaths, TheIdentityDriver) {
  test::MachineBuilder builder;
  test::WriteText(builder.folder() / "system.txt", "WindowsVersion=6.1.7601\n");
  test::PutIdentityDriver(builder.folder(), test::InstalledDriver(test::DriverReply(2, test::FullTable()), 1056));
  const auto machine = builder.Load();
  FaultLayer layer(machine->backends());
  const platform::ScopedBackends scope(layer.backends());
  constexpr char kClean[] = "firmware 2 memory - driver 0 | status 0 serial SYS-1234 memory parts ABCD";
  const auto expect = [&](const PortCall& call, const std::vector<PortCall>& calls) -> std::string {
    bool probe = true;
    for (const PortCall& earlier : calls)
      if (earlier.index < call.index && earlier.function == "DeviceIoControl") probe = false;
    // The table call's own failure (31 instead of the machine's 2) changes only its step.
    if (call.function == "GetSystemFirmwareTable")
      return "firmware 31 memory - driver 0 | status 0 serial SYS-1234 memory parts ABCD";
    // The start's outcome is ignored (the service may run already); the releases change nothing.
    if (call.function == "StartServiceW" || call.function == "CloseServiceHandle" ||
        call.function == "devices.CloseHandle")
      return kClean;
    // The probe must answer "more data": anything else is 24; the reply's own error is the status.
    std::string status = call.function == "OpenSCManagerW" || call.function == "OpenServiceW" ? "5"
                         : call.function == "devices.CreateFileW"                             ? "5"
                         : call.function == "DeviceIoControl" && probe                        ? "24"
                         : call.function == "DeviceIoControl"                                 ? "31"
                                                                                              : "unexpected call";
    return "firmware 2 memory - driver " + status + " | status " + status + " serial  memory parts ";
  };
  Drive("SMBIOS from the identity driver", layer, IdentityOutcome, expect, kClean,
        [](const std::string&) { return 0; });
}

// A machine whose shell has no common application data folder: the registry's Shell Folders
// give it, expanded.
TEST(FaultInjectionPaths, TheCommonAppDataFolderFromTheRegistry) {
  test::MachineBuilder builder;
  builder.Environment("SystemDrive", "C:")
      .ExpandString(
          "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
          "Common AppData", "%SystemDrive%\\ProgramData");
  const auto machine = builder.Load();
  FaultLayer layer(machine->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = []() -> std::string {
    try {
      return "folder " + ToUtf8(provo::GetCommonAppDataFolder());
    } catch (const exceptions::error& failure) {
      return "throws " + std::to_string(failure.code()) + " " + failure.what();
    }
  };
  const auto expect = [](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    // The shell fails here anyway; the key's release changes nothing.
    if (call.function == "SHGetFolderPathW" || call.function == "RegCloseKey") return "folder C:\\ProgramData";
    if (call.function == "RegOpenKeyExW" || call.function == "RegQueryValueExW")
      return "throws 5 Unable to retrieve a path of the known folder (35)!";
    if (call.function == "ExpandEnvironmentStringsW")
      return "throws 8 Unable to retrieve a path of the known folder (35)!";
    return "unexpected call";
  };
  Drive("common app data from the registry", layer, operation, expect, "folder C:\\ProgramData",
        [](const std::string&) { return 0; });
}

// The module's start: its singleton's start event, a fresh singleton each run.
std::shared_ptr<int> MakeAnswer() { return std::make_shared<int>(42); }

TEST_F(FaultInjection, TheSingletonsStartEvent) {
  FaultLayer layer(machine_->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = [] {
    lifetime::impl::tracker_registry registry([](lifetime::impl::tracker_registry&) {});
    lifetime::impl::lifetime_object<std::shared_ptr<int>> singleton(registry, MakeAnswer);
    std::string outcome;
    try {
      outcome = "built " + std::to_string(**singleton.get_object_ptr());
    } catch (const exceptions::error& failure) {
      // The object stays "not built": the next caller tries again.
      outcome = "throws " + std::to_string(failure.code()) + " " + failure.what() + ", then built " +
                std::to_string(**singleton.get_object_ptr());
    }
    const std::shared_ptr<int>* first = singleton.get_object_ptr();
    outcome += singleton.get_object_ptr() == first ? ", the same" : ", another";
    registry.destroy_trackers();
    try {
      singleton.get_object_ptr();
      outcome += ", still there after detach";
    } catch (const std::logic_error& failure) {
      outcome += std::string(", after detach ") + failure.what();
    }
    return outcome;
  };
  const std::string destroyed =
      ", the same, after detach vtx::lifetime::impl::lifetime_object::get_object_ptr: Object was already destroyed.";
  const auto expect = [&](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    if (call.function == "CreateEventW")
      return "throws 8 Unable to create the start event (8)., then built 42" + destroyed;
    // A start event that cannot be signalled has nobody waiting on it; its release changes nothing.
    return "built 42" + destroyed;
  };
  Drive("singleton start event", layer, operation, expect, "built 42" + destroyed,
        [](const std::string&) { return 0; });
}

// The module lines of a version message: this library's and the implementing library's, here
// the telemetry library's, found by an address inside it.
class ProbeObject final : public InterfaceBase {
 public:
  explicit ProbeObject(const void* address) : address_(address) {}
  std::int32_t GetBaseIfcVersion() const override { return 1; }
  const void* GetModuleAddress() const override { return address_; }

 private:
  const void* address_;
};

std::string ModuleLines(const std::string& message) {
  std::string lines;
  for (std::size_t at = message.find("Module: "); at != std::string::npos; at = message.find("Module: ", at + 1))
    lines += message.substr(at, message.find('\n', at) + 1 - at);
  return lines;
}

TEST_F(FaultInjection, TheVersionMessagesModuleNames) {
  const platform::ScopedBackends machine_scope(machine_->backends());
  platform::Status status = 0;
  const platform::LoadedLibrary library = platform::LoadLibraryByName(event_manager::zorbel::kLibraryName, status);
  ASSERT_EQ(status, 0u);
  void* inside = platform::FindSymbol(library, event_manager::zorbel::detail::kCreateModuleSymbol, status);
  ASSERT_NE(inside, nullptr);
  const ProbeObject probe(inside);

  FaultLayer layer(machine_->backends());
  const platform::ScopedBackends scope(layer.backends());
  const auto operation = [&probe] { return ModuleLines(ifc::VersionMessage(probe, typeid(InterfaceBase), 2, 3)); };
  layer.Start();
  const std::string clean = operation();
  // In this program the library's code is the executable's own.
#ifdef _WIN32
  constexpr char kProgram[] = "fault_injection_test.exe", kLibrary[] = "event_manager_zorbel.dll";
#else
  constexpr char kProgram[] = "fault_injection_test", kLibrary[] = "libevent_manager_zorbel.so";
#endif
  const std::size_t split = clean.find('\n') + 1;
  const std::string program_line = clean.substr(0, split), library_line = clean.substr(split);
  ASSERT_EQ(program_line.rfind("Module: ", 0), 0u) << clean;
  ASSERT_NE(program_line.find(std::string(kProgram) + "\n"), std::string::npos) << clean;
  ASSERT_EQ(library_line.rfind("Module: ", 0), 0u) << clean;
  ASSERT_NE(library_line.find(std::string(kLibrary) + "\n"), std::string::npos) << clean;
  const auto expect = [&](const PortCall& call, const std::vector<PortCall>&) -> std::string {
    const bool first = call.index <= 2;
    // No module for the address: the null handle, the host's executable.
    if (call.function == "GetModuleHandleExW") return first ? clean : program_line + program_line;
    // A name that cannot be read is empty.
    if (call.function == "GetModuleFileNameA") return first ? "Module: \n" + library_line : program_line + "Module: \n";
    return "unexpected call";
  };
  Drive("version message module names", layer, operation, expect, clean, [](const std::string&) { return 0; });
}

// Runs last: the table of every call failed, and the figure the test script picks up.
TEST(FaultInjectionTable, EveryFailedCallAnsweredAsDocumented) {
  std::printf("%-34s %4s  %-34s %5s  %s\n", "scenario", "call", "port function", "error", "outcome");
  int as_documented = 0;
  for (const Row& row : Table()) {
    const bool ok = row.outcome == row.expected && row.held.empty();
    if (ok) ++as_documented;
    std::printf("%-34s %4d  %-34s %5u  %s%s%s\n", row.scenario.c_str(), row.call.index,
                (row.call.function + (row.call.target.empty() ? "" : " " + row.call.target)).substr(0, 34).c_str(),
                static_cast<unsigned>(row.call.answer), ok ? "" : "NOT AS DOCUMENTED: ",
                row.outcome.size() > 90
                    ? (row.outcome.substr(0, 60) + "..." + row.outcome.substr(row.outcome.size() - 27)).c_str()
                    : row.outcome.c_str(),
                row.held.empty() ? "" : (" held: " + row.held).c_str());
  }
  std::printf("fault injection: %zu calls failed, %d outcomes as specified\n", Table().size(), as_documented);
  EXPECT_GT(Table().size(), 0u);
  EXPECT_EQ(static_cast<std::size_t>(as_documented), Table().size());
}

}  // namespace
}  // namespace vtx::test::faults
