// The setup information collected on small emulated machines: a complete installation field by
// field, the optional files with their defaults, and the two failures that end a collection.

#include "install_state/setup_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/backends.h"
#include "platform/portable/utf_strings.h"
#include "small_installation.h"

namespace vtx::provo {
namespace {

namespace installation = test::small_installation;
using platform::portable::ToUtf8;

// Expected wherever the fingerprint is taken. The cases below tie that to a readable Stats.ini;
// without one the field is empty.
constexpr char kZeroFingerprint[] = "0000000000000000000000000000000000000000000000000000000000000000";
// The setup.ini texts below spell out this same GUID, so the two must be changed together.
constexpr char kStateGuid[] = "9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d";
constexpr char kPersistentGuid[] = "5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f";

// Every field as "name=value" lines, through the visitor support tools use.
std::string Dump(const SetupInfo& info) {
  std::string text;
  // One overload for each kind of field the visitor hands over; a field of another type needs its
  // own overload here. The text is held by reference, so the const call operators can still append
  // to it although the printer is passed as a temporary.
  struct Printer {
    std::string& text;
    void operator()(const char* name, const std::u16string& value) const {
      // The parentheses join "=" to a std::string first; name + "=" alone would try to add two
      // pointers.
      text += name + ("=" + ToUtf8(value)) + "\n";
    }
    void operator()(const char* name, std::int32_t value) const { text += name + ("=" + std::to_string(value)) + "\n"; }
    void operator()(const char* name, bool value) const { text += name + std::string(value ? "=true\n" : "=false\n"); }
    void operator()(const char* name, const std::set<std::u16string>& value) const {
      text += name + std::string("={");
      // A std::set iterates in sorted order, so the dump does not depend on the order in the file:
      // "snx,fw,snx" prints as {fw,snx}.
      for (const std::u16string& item : value) {
        // Compares addresses, which works because item refers to the element inside the set; only
        // the first element goes without a comma before it.
        if (&item != &*value.begin()) text += ',';
        text += ToUtf8(item);
      }
      text += "}\n";
    }
  };
  VisitSetupInfoFields(info, Printer{text});
  return text;
}

// Holds everything by value, so a test can examine it after the machine it was collected from is
// gone.
struct Collected {
  bool result = false;
  SetupInfo info;
  SetupInfoReport report;
};

// Loads the machine, makes its backends current and collects, in that order. The scope is declared
// after the machine and therefore ends first, so the backends are never current once their machine
// has been destroyed.
Collected Collect(test::MachineBuilder& builder) {
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  Collected collected;
  collected.result = CollectSetupInfo(collected.info, &collected.report);
  return collected;
}

TEST(CollectSetupInfo, ACompleteInstallationFillsEveryField) {
  test::MachineBuilder builder;
  // setup.ini names version 167 for the vps part while the definitions file says 2024.01.05. The
  // folder expected below shows that the definitions file wins.
  installation::AddInstallation(builder,
                                "[Common]\n"
                                "GUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\n"
                                "Edition=3\n"
                                "BuildId=b-77\n"
                                "Cookie=c 1\n"
                                "Debug=1\n"
                                "[DelayedInstallation]\n"
                                "IsNeeded=1\n"
                                "DelayedComponents=snx,fw,snx\n"
                                "[product.parts.current]\n"
                                "vps=Definitions,167,1700000300\n")
      .String(installation::kProductKey, "QKBProgramFolder", "C:\\Q")
      .String(installation::kPersistentStorageKey, "GUID", kPersistentGuid)
      .String(installation::kPersistentStorageKey, "GuidCreated", "1700000000")
      .File(installation::kServersDef, "[servers]\nVersionType=Internal\n")
      .File(installation::kDefinitionsFile, "[Definitions]\nLatest=2024.01.05\n")
      .File(installation::kStatsFile,
            "[PushPin]\nState=2\n[Urls]\nLastPgmUrl=https://u.example/p\nLastVpsUrl=https://u.example/v\n"
            "[Common]\nMid=m-1\n")
      .File("C:\\P\\setup\\Reboot.txt", "")
      .Folder("C:\\P\\setup\\SnxReboot.txt")  // a folder is no marker
      .File("C:\\P\\setup\\FwReboot.txt", "x");
  const Collected collected = Collect(builder);
  ASSERT_TRUE(collected.result);
  // Comparing the whole dump also pins the names and order of the visited fields, so adding or
  // renaming one means changing this text and the one for the missing installation.
  EXPECT_EQ(Dump(collected.info),
            "program_folder=C:\\P\n"
            "setup_folder=C:\\P\\setup\n"
            "data_folder=C:\\D\n"
            "definitions_folder=C:\\P\\defs\\2024.01.05\n"
            "persistent_data_folder=C:\\ProgramData\\VANTOR Software\\Persistent Data\\Vantor\n"
            "qkb_program_folder=C:\\Q\n"
            "qkb_data_folder=C:\\ProgramData\\VANTOR Software\\RIDureved\n"
            "servers_def_path=C:\\P\\setup\\servers.def\n"
            "guid=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\n"
            "persistent_guid=5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f\n"
            "mid=m-1\n"
            "hardware_fingerprint=0000000000000000000000000000000000000000000000000000000000000000\n"
            "build_id=b-77\n"
            "cookie=c 1\n"
            "last_program_url=https://u.example/p\n"
            "last_vps_url=https://u.example/v\n"
            "push_pin_state=2\n"
            "edition=3\n"
            "reboot_pending=true\n"
            "snx_reboot_pending=false\n"
            "fw_reboot_pending=true\n"
            "debug=true\n"
            "internal_build=true\n"
            "delayed_installation_needed=true\n"
            "delayed_components={fw,snx}\n");
  // An empty reason is how the report says that nothing failed.
  EXPECT_EQ(SetupInfoFailureReason(collected.report), "");
  // The report keeps the text of VersionType as read, while the info holds only the flag derived
  // from it.
  EXPECT_EQ(collected.report.version_type, u"Internal");
  EXPECT_EQ(collected.report.definitions_version_source, DefinitionsVersionSource::kDefinitionsFile);
  EXPECT_TRUE(collected.report.stats_loaded);
  EXPECT_TRUE(collected.report.fingerprint_taken);
}

TEST(CollectSetupInfo, MissingOrBrokenOptionalFilesGiveTheirDefaults) {
  constexpr char kNoVps[] = "[Common]\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\n";
  constexpr char kVps167[] =
      "[Common]\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\n[product.parts.current]\nvps=D,167,1\n";
  using Add = std::function<void(test::MachineBuilder&)>;
  const Add nothing = [](test::MachineBuilder&) {};
  struct Case {
    const char* comment;
    const char* setup_ini;
    Add add;
    bool internal_build;
    const char* definitions_folder;
    DefinitionsVersionSource definitions_source;
    platform::Status stats_status;
    const char* hardware_fingerprint;
    std::int32_t push_pin_state;
    const char* mid;
    bool reboot_pending;
  };
  const auto files = [](std::initializer_list<std::pair<const char*, std::string_view>> list) {
    return Add([list = std::vector(list)](test::MachineBuilder& b) {
      for (const auto& [path, content] : list) b.File(path, content);
    });
  };
  const Case cases[] = {
      {"no optional file at all", kNoVps, nothing, false, "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 2,
       "", 0, "", false},
      {"servers.def of an internal build", kNoVps,
       files({{installation::kServersDef, "[servers]\nVersionType=Internal\n"}}), true, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"names of servers.def in other letter case", kNoVps,
       files({{installation::kServersDef, "[SERVERS]\nversiontype=Internal\n"}}), true, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"the value in lower case is no internal build", kNoVps,
       files({{installation::kServersDef, "[servers]\nVersionType=internal\n"}}), false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"a blank after it is no internal build: the value is compared exactly", kNoVps,
       files({{installation::kServersDef, "[servers]\nVersionType=Internal \n"}}), false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"nor one before it", kNoVps, files({{installation::kServersDef, "[servers]\nVersionType= Internal\n"}}), false,
       "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"nor a longer value that starts with it", kNoVps,
       files({{installation::kServersDef, "[servers]\nVersionType=InternalBuild\n"}}), false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"nor the start of it", kNoVps, files({{installation::kServersDef, "[servers]\nVersionType=Interna\n"}}), false,
       "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"no definitions file: the vps part's version in hexadecimal", kVps167, nothing, false, "C:\\P\\defs\\000000A7",
       DefinitionsVersionSource::kVpsPart, 2, "", 0, "", false},
      {"a definitions file without Latest", kVps167,
       files({{installation::kDefinitionsFile, "[Definitions]\nOther=1\n"}}), false, "C:\\P\\defs\\000000A7",
       DefinitionsVersionSource::kVpsPart, 2, "", 0, "", false},
      {"Latest is taken as written, blanks and all", kVps167,
       files({{installation::kDefinitionsFile, "[definitions]\nlatest= 7.1 \n"}}), false, "C:\\P\\defs\\ 7.1 ",
       DefinitionsVersionSource::kDefinitionsFile, 2, "", 0, "", false},
      {"a Latest of one character", kVps167, files({{installation::kDefinitionsFile, "[Definitions]\nLatest=7\n"}}),
       false, "C:\\P\\defs\\7", DefinitionsVersionSource::kDefinitionsFile, 2, "", 0, "", false},
      {"a part named VPS is not the vps part",
       "[Common]\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\n[product.parts.current]\nVPS=D,167,1\n", nothing, false,
       "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"an empty Stats.ini: the fingerprint is taken", kNoVps, files({{installation::kStatsFile, ""}}), false,
       "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 0, kZeroFingerprint, 0, "", false},
      {"PushPin under [State] is not [PushPin] State", kNoVps,
       files({{installation::kStatsFile, "[State]\nPushPin=5\n[common]\nMID=m\n"}}), false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 0, kZeroFingerprint, 0, "m", false},
      {"a PushPin state that is no number", kNoVps, files({{installation::kStatsFile, "[PushPin]\nState=on\n"}}), false,
       "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 0, kZeroFingerprint, 0, "", false},
      {"a PushPin state with a sign and text after it", kNoVps,
       files({{installation::kStatsFile, "[PushPin]\nState= -3x\n"}}), false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 0, kZeroFingerprint, -3, "", false},
      {"Stats.ini in UTF-16 with its byte-order mark", kNoVps,
       files({{installation::kStatsFile,
               std::string_view("\xFF\xFE[\0C\0o\0m\0m\0o\0n\0]\0\n\0M\0i\0d\0=\0u\0\n\0", 32)}}),
       false, "C:\\P\\defs\\FFFFFFFF", DefinitionsVersionSource::kNone, 0, kZeroFingerprint, 0, "u", false},
      {"a folder named Stats.ini cannot be read: no fingerprint", kNoVps,
       [](test::MachineBuilder& b) { b.Folder(installation::kStatsFile); }, false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 5, "", 0, "", false},
      {"a folder named Reboot.txt is no marker", kNoVps,
       [](test::MachineBuilder& b) { b.Folder("C:\\P\\setup\\Reboot.txt"); }, false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", false},
      {"a Reboot.txt file is", kNoVps, files({{"C:\\P\\setup\\reboot.TXT", ""}}), false, "C:\\P\\defs\\FFFFFFFF",
       DefinitionsVersionSource::kNone, 2, "", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    installation::AddInstallation(builder, c.setup_ini);
    c.add(builder);
    const Collected collected = Collect(builder);
    ASSERT_TRUE(collected.result);
    EXPECT_EQ(collected.info.internal_build, c.internal_build);
    EXPECT_EQ(ToUtf8(collected.info.definitions_folder), c.definitions_folder);
    EXPECT_EQ(collected.report.definitions_version_source, c.definitions_source);
    EXPECT_EQ(collected.report.stats_status, c.stats_status);
    EXPECT_EQ(ToUtf8(collected.info.hardware_fingerprint), c.hardware_fingerprint);
    EXPECT_EQ(collected.info.push_pin_state, c.push_pin_state);
    EXPECT_EQ(ToUtf8(collected.info.mid), c.mid);
    EXPECT_EQ(collected.info.reboot_pending, c.reboot_pending);
    EXPECT_EQ(ToUtf8(collected.info.guid), kStateGuid);
    EXPECT_EQ(SetupInfoFailureReason(collected.report), "");
  }
}

TEST(CollectSetupInfo, AnInstallationThatIsNotFoundLeavesOnlyThePersistentGuidAndTheDataFolders) {
  test::MachineBuilder builder;
  // No product key is written, so nothing leads to the state file and Stats.ini added below,
  // although both exist. Their GUID, Edition and Mid must therefore be missing from the dump. The
  // persistent GUID has a key of its own and is found without an installation.
  builder.Environment("ProgramData", "C:\\ProgramData")
      .String(installation::kPersistentStorageKey, "GUID", kPersistentGuid)
      .File(installation::kStateFile, "[Common]\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\nEdition=3\n")
      .File(installation::kStatsFile, "[Common]\nMid=m\n");
  const Collected collected = Collect(builder);
  EXPECT_FALSE(collected.result);
  // The data folders are built from ProgramData alone. The edition stays at -1, its value before a
  // load, which keeps it apart from an edition that was read.
  EXPECT_EQ(Dump(collected.info),
            "program_folder=\n"
            "setup_folder=\n"
            "data_folder=C:\\ProgramData\\VANTOR Software\\Vantor\n"
            "definitions_folder=\n"
            "persistent_data_folder=C:\\ProgramData\\VANTOR Software\\Persistent Data\\Vantor\n"
            "qkb_program_folder=\n"
            "qkb_data_folder=C:\\ProgramData\\VANTOR Software\\RIDureved\n"
            "servers_def_path=\n"
            "guid=\n"
            "persistent_guid=5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f\n"
            "mid=\n"
            "hardware_fingerprint=\n"
            "build_id=\n"
            "cookie=\n"
            "last_program_url=\n"
            "last_vps_url=\n"
            "push_pin_state=0\n"
            "edition=-1\n"
            "reboot_pending=false\n"
            "snx_reboot_pending=false\n"
            "fw_reboot_pending=false\n"
            "debug=false\n"
            "internal_build=false\n"
            "delayed_installation_needed=false\n"
            "delayed_components={}\n");
  EXPECT_EQ(SetupInfoFailureReason(collected.report), "the installation is not in the registry");
}

TEST(CollectSetupInfo, TheTwoFailuresAndWhatTheReportSaysOfThem) {
  constexpr char kSetupIni[] = "[Common]\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\n";
  // The text of the folder error as the report passes it on; the reason in the cases puts its own
  // words before it.
  constexpr char kFolderError[] = "Unable to retrieve a path of the known folder (35)!";
  struct Case {
    const char* comment;
    std::function<void(test::MachineBuilder&)> build;
    bool result;
    // A failed collection gives the default under the common folder and not the registered C:\D,
    // or nothing if that folder is unknown too. Only a successful one reports C:\D.
    const char* data_folder;
    const char* reason;
  };
  // Registers an installation but adds neither a state file nor ProgramData, the two things a
  // collection cannot do without. Each case then supplies the ones it wants present.
  const auto registered = [](test::MachineBuilder& b) {
    b.String(installation::kProductKey, "ProgramFolder", "C:\\P")
        .String(installation::kProductKey, "DataFolder", "C:\\D")
        .String(installation::kPersistentStorageKey, "GUID", kPersistentGuid);
  };
  // The two failures are independent and are both looked for: with neither thing present, the
  // reason names the state file first and then the folder, joined by a semicolon.
  const Case cases[] = {
      {"no state file and no installer",
       [&](test::MachineBuilder& b) {
         registered(b);
         b.Environment("ProgramData", "C:\\ProgramData");
       },
       false, "C:\\ProgramData\\VANTOR Software\\Vantor",
       "the state file cannot be read and the installer could not be started"},
      {"no state file after a run of the installer",
       [&](test::MachineBuilder& b) {
         registered(b);
         // This installer runs and leaves no state file behind, so the reason speaks of one run
         // instead of a failed start.
         b.Environment("ProgramData", "C:\\ProgramData")
             .Installer(installation::kSetupFolder, test::InstallerVariant::kExitsSilently);
       },
       false, "C:\\ProgramData\\VANTOR Software\\Vantor",
       "the state file cannot be read, even after one run of the installer"},
      {"no common application data folder from the shell or the registry",
       [&](test::MachineBuilder& b) {
         registered(b);
         // The state file is readable here, so the missing ProgramData is the sole cause of the
         // failure.
         b.File(installation::kStateFile, kSetupIni);
       },
       false, "",
       "the common application data folder cannot be determined: Unable to retrieve a path of the known folder (35)!"},
      {"neither", [&](test::MachineBuilder& b) { registered(b); }, false, "",
       "the state file cannot be read and the installer could not be started; the common application data folder "
       "cannot be determined: Unable to retrieve a path of the known folder (35)!"},
      {"the registry's Common AppData when the shell has none",
       [&](test::MachineBuilder& b) {
         registered(b);
         // Without ProgramData the shell has no answer, and this registry value takes its place.
         // It serves the folders under common data, while the registered C:\D remains the data
         // folder.
         b.File(installation::kStateFile, kSetupIni)
             .String(installation::kShellFoldersKey, "Common AppData", "C:\\All");
       },
       true, "C:\\D", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    c.build(builder);
    const Collected collected = Collect(builder);
    EXPECT_EQ(collected.result, c.result);
    // Checked for failures as well, since this GUID does not depend on the state file or the
    // common folder.
    EXPECT_EQ(ToUtf8(collected.info.persistent_guid), kPersistentGuid);
    EXPECT_EQ(SetupInfoFailureReason(collected.report), c.reason);
    EXPECT_EQ(ToUtf8(collected.info.data_folder), c.data_folder);
    if (c.result) {
      EXPECT_EQ(ToUtf8(collected.info.qkb_data_folder), "C:\\All\\VANTOR Software\\RIDureved");
      continue;
    }
    // Holds even where setup.ini was readable and only the common folder was missing: a failed
    // collection hands out nothing of the loaded state.
    EXPECT_EQ(collected.info.program_folder, u"");
    EXPECT_EQ(collected.info.guid, u"");
    EXPECT_EQ(collected.info.edition, -1);
    // The error text and code are compared only when the folder lookup failed; the other failures
    // say nothing of them.
    if (!collected.report.common_app_data_found) {
      EXPECT_EQ(collected.report.folder_error, kFolderError);
      EXPECT_EQ(collected.report.folder_error_code, 2);
      EXPECT_EQ(collected.info.persistent_data_folder, u"");
    }
  }
}

TEST(CollectSetupInfo, ErrorsOfTheStateLoadPassUnchanged) {
  test::MachineBuilder builder;
  // "many" stands where the number of the part belongs. Unlike a bad PushPin state, which falls
  // back to 0, it ends the collection with an exception.
  installation::AddInstallation(builder, "[Common]\n[product.parts.current]\nvps=Definitions,many,1\n");
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  SetupInfo info;
  // Called directly and not through Collect, so an exception from loading the machine cannot pass
  // for the expected one. The report is left out, which the function allows.
  EXPECT_THROW(CollectSetupInfo(info), std::invalid_argument);
}

}  // namespace
}  // namespace vtx::provo
