#include "install_state/setup_info_report.h"

namespace vtx::provo {

std::string SetupInfoFailureReason(const SetupInfoReport& report) {
  std::string reason;
  if (!report.state_loaded) {
    if (!report.installation_found)
      reason = "the installation is not in the registry";
    else if (report.installer_run == InstallerRun::kCouldNotStart)
      reason = "the state file cannot be read and the installer could not be started";
    else if (report.installer_run == InstallerRun::kRan)
      reason = "the state file cannot be read, even after one run of the installer";
    else
      reason = "the state file cannot be read";
  }
  if (!report.common_app_data_found) {
    if (!reason.empty()) reason += "; ";
    reason += "the common application data folder cannot be determined";
    if (!report.folder_error.empty()) reason += ": " + report.folder_error;
  }
  return reason;
}

}  // namespace vtx::provo
