#include "install_state/setup_info.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include <gamification/exceptions.h>

#include "config_text/ini_document.h"
#include "config_text/read_ini_string.h"
#include "fingerprint/hardware_fingerprint.h"
#include "fingerprint/hex_text.h"
#include "install_state/join_path.h"
#include "install_state/known_folders.h"
#include "platform/backends.h"
#include "platform/last_error.h"

namespace vtx::provo {
namespace {

// servers.def in the setup folder says which kind of build is installed.
constexpr char16_t kServersDefName[] = u"servers.def";
constexpr char16_t kServersSection[] = u"servers";
constexpr char16_t kVersionTypeKey[] = u"VersionType";
constexpr char16_t kReleaseVersionType[] = u"Release";
constexpr char16_t kInternalVersionType[] = u"Internal";

// The definitions file under the program folder, and the folder the definitions live in.
constexpr char16_t kDefinitionsFileName[] = u"defs\\vtxdefs.ini";
constexpr char16_t kDefinitionsFolderName[] = u"defs";
constexpr char16_t kDefinitionsSection[] = u"Definitions";
constexpr char16_t kLatestKey[] = u"Latest";
// Without the file, the version is that of the definitions part of the installation.
constexpr char16_t kDefinitionsPartName[] = u"vps";
constexpr std::uint32_t kNoDefinitionsPart = 0xFFFFFFFF;

// The statistics file in the setup folder.
constexpr char16_t kStatsFileName[] = u"Stats.ini";
constexpr char16_t kPushPinSection[] = u"PushPin";
constexpr char16_t kPushPinStateKey[] = u"State";
constexpr char16_t kUrlsSection[] = u"Urls";
constexpr char16_t kLastProgramUrlKey[] = u"LastPgmUrl";
constexpr char16_t kLastVpsUrlKey[] = u"LastVpsUrl";
constexpr char16_t kCommonSection[] = u"Common";
constexpr char16_t kMidKey[] = u"Mid";

// The markers the product leaves in the setup folder while a reboot is pending.
constexpr char16_t kRebootMarker[] = u"Reboot.txt";
constexpr char16_t kSnxRebootMarker[] = u"SnxReboot.txt";
constexpr char16_t kFwRebootMarker[] = u"FwReboot.txt";

std::u16string EightHexDigits(std::uint32_t value) {
  char digits[9] = {};
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(value));
  return std::u16string(digits, digits + 8);
}

std::u16string FingerprintText(const fingerprint::HardwareFingerprint& bytes) {
  const std::string digits = fingerprint::HexText(bytes);
  return std::u16string(digits.begin(), digits.end());
}

// A file exists when its attributes can be read and do not mark a folder; a marker that cannot
// be examined is taken as absent.
bool FileExists(const std::u16string& path) {
  std::uint32_t attributes = 0;
  if (platform::Current().shell->GetFileAttributesW(path.c_str(), attributes) != platform::kErrorSuccess) return false;
  return (attributes & platform::kFileAttributeDirectory) == 0;
}

// The three folders below the common application data folder, in the order they are looked up;
// false, with the error in `report`, when that folder cannot be determined.
bool FindCommonAppDataFolders(SetupInfo& info, SetupInfoReport& report) {
  try {
    info.data_folder = GetProductDataFolder();
    info.persistent_data_folder = GetPersistentDataFolder();
    info.qkb_data_folder = GetQkbDataFolder();
    report.common_app_data_found = true;
    return true;
  } catch (const std::bad_alloc&) {
    // Running out of memory is not a missing folder.
    throw;
  } catch (const exceptions::error& failure) {
    report.folder_error_code = failure.code();
    report.folder_error = failure.what();
  } catch (const std::exception& failure) {
    report.folder_error_code = exceptions::kNoCode;
    report.folder_error = failure.what();
  }
  return false;
}

// The latest definitions version: defs\vtxdefs.ini, else the version of the "vps" part.
std::u16string DefinitionsVersion(const State& state, SetupInfoReport& report) {
  report.definitions_file = JoinPath(state.program_folder, kDefinitionsFileName);
  std::u16string version = ReadIniString(report.definitions_file, kDefinitionsSection, kLatestKey, u"");
  if (!version.empty()) {
    report.definitions_version_source = DefinitionsVersionSource::kDefinitionsFile;
    return version;
  }
  const auto part = state.setup.parts_current.find(kDefinitionsPartName);
  report.definitions_version_source =
      part != state.setup.parts_current.end() ? DefinitionsVersionSource::kVpsPart : DefinitionsVersionSource::kNone;
  return EightHexDigits(part != state.setup.parts_current.end() ? part->second.version : kNoDefinitionsPart);
}

// Stats.ini and, only when it loads, the hardware fingerprint.
void ReadStatistics(SetupInfo& info, SetupInfoReport& report) {
  report.stats_file = JoinPath(info.setup_folder, kStatsFileName);
  IniDocument stats;
  report.stats_loaded = stats.Load(report.stats_file);
  report.stats_status = platform::GetLastError();
  if (!report.stats_loaded) return;

  info.push_pin_state = stats.Section(kPushPinSection).GetInt(kPushPinStateKey, 0);
  info.last_program_url = stats.Section(kUrlsSection).GetString(kLastProgramUrlKey, u"");
  info.last_vps_url = stats.Section(kUrlsSection).GetString(kLastVpsUrlKey, u"");
  info.mid = stats.Section(kCommonSection).GetString(kMidKey, u"");

  fingerprint::HardwareFingerprint bytes{};
  report.fingerprint_taken = true;
  report.fingerprint_status = fingerprint::GetHardwareFingerprint(nullptr, &bytes);
  if (report.fingerprint_status == 0)
    info.hardware_fingerprint = FingerprintText(bytes);
  else
    info.hardware_fingerprint.clear();
}

}  // namespace

bool CollectSetupInfo(SetupInfo& info, SetupInfoReport* report_out) {
  SetupInfoReport local_report;
  SetupInfoReport& report = report_out != nullptr ? *report_out : local_report;
  report = {};

  State state;
  info.push_pin_state = 0;
  info.edition = -1;
  info.reboot_pending = info.snx_reboot_pending = info.fw_reboot_pending = false;
  info.debug = info.internal_build = info.delayed_installation_needed = false;

  // The random GUID the state stands in with until its file gives one.
  const std::u16string drawn_guid = state.setup.guid;
  bool loaded = state.load();
  report.state_loaded = loaded;
  report.guid_from_state_file = loaded && state.setup.guid != drawn_guid;
  report.installation_found = state.installation_found();
  report.installer_run = state.installer_run();

  // Looked up whether or not the state loaded: a failed collection still tells where the
  // product's data would lie.
  if (!FindCommonAppDataFolders(info, report)) loaded = false;
  info.persistent_guid = state.setup.persistent_guid;
  if (!loaded) return false;

  info.program_folder = state.program_folder;
  info.setup_folder = state.setup_folder;
  info.data_folder = state.data_folder;
  info.qkb_program_folder = state.qkb_program_folder;

  info.servers_def_path = JoinPath(info.setup_folder, kServersDefName);
  report.version_type = ReadIniString(info.servers_def_path, kServersSection, kVersionTypeKey, kReleaseVersionType);
  info.internal_build = report.version_type == kInternalVersionType;

  info.definitions_folder =
      JoinPath(JoinPath(info.program_folder, kDefinitionsFolderName), DefinitionsVersion(state, report));

  info.guid = state.setup.guid;
  info.build_id = state.setup.build_id;
  info.cookie = state.setup.cookie;

  ReadStatistics(info, report);

  info.edition = state.setup.edition;
  info.reboot_pending = FileExists(JoinPath(info.setup_folder, kRebootMarker));
  info.snx_reboot_pending = FileExists(JoinPath(info.setup_folder, kSnxRebootMarker));
  info.fw_reboot_pending = FileExists(JoinPath(info.setup_folder, kFwRebootMarker));

  info.debug = state.setup.debug;
  info.delayed_installation_needed = state.setup.delayed_installation_needed;
  info.delayed_components = state.setup.delayed_components;
  return true;
}

}  // namespace vtx::provo
