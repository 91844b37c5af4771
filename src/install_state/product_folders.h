#pragma once

#include <cstdint>
#include <string>

namespace vtx::provo {

// Where find_product_folders found the installation, for diagnostics: the accepted key (under
// HKEY_LOCAL_MACHINE), its view and value names, and whether the key recorded the setup and
// QKB folders itself.
struct ProductFoldersSource {
  const char16_t* key = nullptr;
  std::uint32_t view = 0;
  const char16_t* program_folder_value = nullptr;
  const char16_t* data_folder_value = nullptr;  // null: the key records no data folder
  bool setup_folder_recorded = false;           // false: the program folder joined with "setup"
  bool qkb_program_folder_recorded = false;
};

// Finds the installation in the registry: the first complete candidate key, trying all four
// candidates in the default view before all four in the 64-bit view. Writes the program, data
// and setup folders and the "QKBProgramFolder" value of the key it accepts (setup folder: its
// "SetupFolder", else the program folder joined with "setup"; the data folder and the QKB folder
// keep their values when that key has none). A program or setup folder, which files are read
// from and the installer is started from, counts as missing when it is not absolute once the
// blanks and tabs around it are trimmed (see IsAbsoluteWindowsPath: empty, relative,
// drive-relative, from the current drive's root), so that nothing is ever read or started from
// the current folder; the data and QKB folders, only recorded, are taken as they are. False
// when no candidate is complete; the outputs may then hold values of rejected candidates.
// `source`, when given, is written only on success.
bool find_product_folders(std::u16string& program_folder, std::u16string& data_folder, std::u16string& setup_folder,
                          std::u16string& qkb_program_folder, ProductFoldersSource* source = nullptr);

}  // namespace vtx::provo
