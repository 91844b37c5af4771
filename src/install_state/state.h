#pragma once

#include <cstdint>
#include <string>

#include "install_state/product_folders.h"
#include "install_state/product_parts.h"
#include "install_state/setup_ini.h"

namespace vtx::provo {

// The program file of the installer in the setup folder, and the state file it keeps there.
inline constexpr char16_t kInstallerProgramName[] = u"provo.exe";
inline constexpr char16_t kInstallerLibraryName[] = u"Provo.dll";
inline constexpr char16_t kStateFileName[] = u"setup.ini";

// What load did about the installer, for diagnostics.
enum class InstallerRun {
  kNotNeeded,      // not run: the installation was not found, or its state file was readable
  kRan,            // started and waited for (whatever its exit code)
  kCouldNotStart,  // starting it failed
};

// The read-only picture of the product's installation: its folders from the registry and what
// the installer recorded in its state file. Build one, load it once, copy what is needed.
class State {
 public:
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  virtual ~State() = default;

  // Finds the installation in the registry and reads its state file. When the file cannot be
  // read, starts the installer once (as a file name, never through a command line that its path
  // could change), waits for it to exit and reads again. False when the installation is not
  // found, the installer cannot be started or the file is still unreadable; the GUID fields of
  // `setup` are meaningful either way. A part entry's version conversion error
  // (std::invalid_argument, std::out_of_range) leaves it.
  bool load();

  std::u16string program_folder;
  std::u16string data_folder;  // empty when the installation is registered under the 4.0 key
  std::u16string setup_folder;
  std::u16string qkb_program_folder;
  std::u16string provo_dll_path;
  std::u16string new_provo_dll_path;  // set only when load succeeds
  std::u16string provo_exe_path;
  std::u16string new_provo_exe_path;  // set only when load succeeds
  SetupIni setup;

  // Where the folders came from; meaningful when the installation was found.
  [[nodiscard]] bool installation_found() const { return installation_found_; }
  [[nodiscard]] const ProductFoldersSource& folders_source() const { return folders_source_; }
  [[nodiscard]] InstallerRun installer_run() const { return installer_run_; }
  // The installer's exit code, when it ran and the code could be read.
  [[nodiscard]] const std::uint32_t* installer_exit_code() const {
    return installer_exit_code_known_ ? &installer_exit_code_ : nullptr;
  }
  // The system's code of the state file's last read: 0 when it was read (or not tried), else
  // why the ini reader could not read it (2 missing, 5 no file, 223 too large, 8 no memory).
  [[nodiscard]] std::uint32_t state_file_error() const { return state_file_error_; }

 private:
  bool installation_found_ = false;
  ProductFoldersSource folders_source_;
  InstallerRun installer_run_ = InstallerRun::kNotNeeded;
  bool installer_exit_code_known_ = false;
  std::uint32_t installer_exit_code_ = 0;
  std::uint32_t state_file_error_ = 0;
};

}  // namespace vtx::provo
