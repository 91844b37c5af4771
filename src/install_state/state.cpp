#include "install_state/state.h"

#include "install_state/join_path.h"
#include "install_state/run_process.h"
#include "platform/last_error.h"
#include "platform/processes_port.h"

namespace vtx::provo {

bool State::load() {
  if (!find_product_folders(program_folder, data_folder, setup_folder, qkb_program_folder, &folders_source_))
    return false;
  installation_found_ = true;
  provo_dll_path = JoinPath(setup_folder, kInstallerLibraryName);
  provo_exe_path = JoinPath(setup_folder, kInstallerProgramName);
  setup.folder = setup_folder;
  setup.ini_path = JoinPath(setup.folder, kStateFileName);

  if (!setup.read_setup_ini()) {
    state_file_error_ = platform::GetLastError();
    // The path comes from the registry: run_program names it as the file to run, so a quote in
    // it cannot end the program's name early and make the rest arguments or another program.
    // Left as "still active" when the code of the ended process cannot be read.
    std::uint32_t exit_code = platform::kStillActive;
    if (!run_program(provo_exe_path, &exit_code)) {
      installer_run_ = InstallerRun::kCouldNotStart;
      return false;
    }
    installer_run_ = InstallerRun::kRan;
    installer_exit_code_known_ = exit_code != platform::kStillActive;
    installer_exit_code_ = exit_code;
    // Its exit code says nothing about the state file: only reading it does.
    if (!setup.read_setup_ini()) {
      state_file_error_ = platform::GetLastError();
      return false;
    }
    state_file_error_ = platform::kErrorSuccess;
  }

  const std::u16string new_folder = JoinPath(setup_folder, setup.new_directory_name);
  new_provo_exe_path = JoinPath(new_folder, kInstallerProgramName);
  new_provo_dll_path = JoinPath(new_folder, kInstallerLibraryName);
  return true;
}

}  // namespace vtx::provo
