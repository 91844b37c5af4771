#pragma once

#include <cstdint>
#include <string>

#include "install_state/state.h"
#include "platform/error_codes.h"

namespace vtx::provo {

// Where the definitions version, the last folder of SetupInfo::definitions_folder, came from.
enum class DefinitionsVersionSource {
  kNotRead,          // the collection stopped before
  kDefinitionsFile,  // defs\vtxdefs.ini [Definitions] "Latest"
  kVpsPart,          // the "vps" entry of the current parts, as eight hexadecimal digits
  kNone,             // neither: "FFFFFFFF"
};

// How one collection of the setup information went, for support tools: which of the two fatal
// steps failed, and what the tolerated steps found. The collector writes it as it goes, so the
// steps it never reached keep these initial values.
struct SetupInfoReport {
  // The installer state (State::load).
  bool state_loaded = false;
  bool installation_found = false;
  InstallerRun installer_run = InstallerRun::kNotNeeded;
  // Whether the state file gave the GUID: without one, `guid` is the random text the state drew
  // when it was built, a new one for every collection.
  bool guid_from_state_file = false;

  // The common application data folder, and the error that said it cannot be determined.
  bool common_app_data_found = false;
  std::int32_t folder_error_code = 0;
  std::string folder_error;  // UTF-8

  // servers.def [servers] "VersionType" as read ("Release" when missing).
  std::u16string version_type;
  DefinitionsVersionSource definitions_version_source = DefinitionsVersionSource::kNotRead;
  std::u16string definitions_file;  // the path of defs\vtxdefs.ini
  std::u16string stats_file;        // the path of Stats.ini
  // The ini reader's last-error code for Stats.ini: 0 when it loaded, 2 when missing, ...
  platform::Status stats_status = platform::kErrorSuccess;
  bool stats_loaded = false;
  // The fingerprint is taken only when Stats.ini loaded; its status when it was.
  bool fingerprint_taken = false;
  std::uint32_t fingerprint_status = 0;
};

// Why the collection of `report` failed, in a sentence for people ("the installation is not in
// the registry", ...); empty when it succeeded.
std::string SetupInfoFailureReason(const SetupInfoReport& report);

}  // namespace vtx::provo
