#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "install_state/setup_info_report.h"

namespace vtx::provo {

// The module's one record of facts about the installation, filled once by CollectSetupInfo and
// owned by the analytics translator, which sends `guid`, `hardware_fingerprint`, `cookie` and the
// name of `edition`. The field names are the ones support tools show (VisitSetupInfoFields).
// Paths are joined with JoinPath.
struct SetupInfo {
  std::u16string program_folder;                // State::program_folder
  std::u16string setup_folder;                  // State::setup_folder
  std::u16string data_folder;                   // State::data_folder (empty under the 4.0 key)
  std::u16string definitions_folder;            // program folder \ "defs" \ the latest definitions version
  std::u16string persistent_data_folder;        // common application data \VANTOR Software\Persistent Data\Vantor
  std::u16string qkb_program_folder;            // State::qkb_program_folder
  std::u16string qkb_data_folder;               // common application data \VANTOR Software\RIDureved
  std::u16string servers_def_path;              // setup folder \ "servers.def"
  std::u16string guid;                          // setup.ini [Common] "GUID"
  std::u16string persistent_guid;               // the persistent GUID; filled even when the collection fails
  std::u16string mid;                           // Stats.ini [Common] "Mid"
  std::u16string hardware_fingerprint;          // 64 upper-case hexadecimal digits, or empty
  std::u16string build_id;                      // setup.ini [Common] "BuildId"
  std::u16string cookie;                        // setup.ini [Common] "Cookie"
  std::u16string last_program_url;              // Stats.ini [Urls] "LastPgmUrl"
  std::u16string last_vps_url;                  // Stats.ini [Urls] "LastVpsUrl"
  std::int32_t push_pin_state = 0;              // Stats.ini [PushPin] "State"
  std::int32_t edition = -1;                    // setup.ini [Common] "Edition"; -1 until known
  bool reboot_pending = false;                  // "Reboot.txt" is a file in the setup folder
  bool snx_reboot_pending = false;              // "SnxReboot.txt" likewise
  bool fw_reboot_pending = false;               // "FwReboot.txt" likewise
  bool debug = false;                           // setup.ini [Common] "Debug" non-zero
  bool internal_build = false;                  // servers.def [servers] "VersionType" is exactly "Internal"
  bool delayed_installation_needed = false;     // setup.ini [DelayedInstallation] "IsNeeded"
  std::set<std::u16string> delayed_components;  // setup.ini [DelayedInstallation] "DelayedComponents"
};

// Fills `info`, a freshly built record, from the installer state (State::load, which may run the
// installer once), the folders below the common application data folder, servers.def,
// defs\vtxdefs.ini, Stats.ini, the hardware fingerprint and the reboot markers. False when the
// installer state does not load or the common application data folder cannot be determined;
// `info` then holds only `persistent_guid` and the folders found below the common application
// data folder. Missing or unreadable optional files give their defaults. What State::load throws
// passes through, and so does memory exhaustion. `report`, when given, receives how each step
// went (see SetupInfoReport).
bool CollectSetupInfo(SetupInfo& info, SetupInfoReport* report = nullptr);

// Calls `visit(name, field)` for every field of `info` in declaration order, `name` being the
// field's name in the code ("program_folder", ...) and `field` a const reference to it, so that a
// tool can show the record without naming each field itself.
template <class Visitor>
void VisitSetupInfoFields(const SetupInfo& info, Visitor&& visit) {
  visit("program_folder", info.program_folder);
  visit("setup_folder", info.setup_folder);
  visit("data_folder", info.data_folder);
  visit("definitions_folder", info.definitions_folder);
  visit("persistent_data_folder", info.persistent_data_folder);
  visit("qkb_program_folder", info.qkb_program_folder);
  visit("qkb_data_folder", info.qkb_data_folder);
  visit("servers_def_path", info.servers_def_path);
  visit("guid", info.guid);
  visit("persistent_guid", info.persistent_guid);
  visit("mid", info.mid);
  visit("hardware_fingerprint", info.hardware_fingerprint);
  visit("build_id", info.build_id);
  visit("cookie", info.cookie);
  visit("last_program_url", info.last_program_url);
  visit("last_vps_url", info.last_vps_url);
  visit("push_pin_state", info.push_pin_state);
  visit("edition", info.edition);
  visit("reboot_pending", info.reboot_pending);
  visit("snx_reboot_pending", info.snx_reboot_pending);
  visit("fw_reboot_pending", info.fw_reboot_pending);
  visit("debug", info.debug);
  visit("internal_build", info.internal_build);
  visit("delayed_installation_needed", info.delayed_installation_needed);
  visit("delayed_components", info.delayed_components);
}

}  // namespace vtx::provo
