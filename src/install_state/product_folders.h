#pragma once

#include <string>

namespace vtx::provo {

// Finds the installation in the registry: the first complete candidate key, trying all four
// candidates in the default view before all four in the 64-bit view. Writes the program, data
// and setup folders and the "QKBProgramFolder" value of the key it accepts (setup folder: its
// "SetupFolder", else the program folder joined with "setup"; the data folder and the QKB folder
// keep their values when that key has none). False when no candidate is complete; the outputs
// may then hold values of rejected candidates.
bool find_product_folders(std::u16string& program_folder, std::u16string& data_folder,
                          std::u16string& setup_folder, std::u16string& qkb_program_folder);

}  // namespace vtx::provo
