#include "install_state/product_folders.h"

#include <utility>

#include "install_state/join_path.h"
#include "install_state/registry_values.h"
#include "platform/portable/absolute_path.h"

namespace vtx::provo {
namespace {

struct Candidate {
  const char16_t* key;
  const char16_t* program_folder_value;
  const char16_t* data_folder_value;  // null: the candidate records none
};

// Where the product's installers of the different generations registered it, newest first.
constexpr Candidate kCandidates[] = {
    {u"SOFTWARE\\VANTOR Software\\Vantor", u"ProgramFolder", u"DataFolder"},
    {u"SOFTWARE\\TALVEX Software\\Vantor", u"ProgramFolder", u"DataFolder"},
    {u"SOFTWARE\\TALVEX Software\\Vantor\\5.0", u"ProgramFolder", u"DataFolder"},
    {u"SOFTWARE\\TALVEX Software\\Vantor\\4.0", u"Vantor4ProgramFolder", nullptr},
};

// The 32-bit view first (the module's own), then the 64-bit one.
constexpr std::uint32_t kViews[] = {platform::kRegistry32BitView, platform::kKeyWow6464Key};

constexpr char16_t kSetupFolderValue[] = u"SetupFolder";
constexpr char16_t kQkbProgramFolderValue[] = u"QKBProgramFolder";
constexpr char16_t kSetupSubfolder[] = u"setup";

// A folder value of the key, taken only when it is absolute (IsAbsoluteWindowsPath: the registry
// speaks Windows, on an emulated machine too): a relative one
// would be resolved against the current folder of whatever process loaded the module, where
// anyone may have put an installer and a state file. Such a value counts as missing; `folder`
// is written only when the value is taken.
bool ReadFolder(const char16_t* key, const char16_t* value, std::uint32_t view, std::u16string& folder) {
  std::u16string read;
  if (!ReadRegistryString(platform::kHkeyLocalMachine, key, value, read, view) ||
      !platform::portable::IsAbsoluteWindowsPath(read))
    return false;
  folder = std::move(read);
  return true;
}

}  // namespace

bool find_product_folders(std::u16string& program_folder, std::u16string& data_folder, std::u16string& setup_folder,
                          std::u16string& qkb_program_folder, ProductFoldersSource* source) {
  for (const std::uint32_t view : kViews) {
    for (const Candidate& candidate : kCandidates) {
      if (!ReadFolder(candidate.key, candidate.program_folder_value, view, program_folder)) continue;
      if (candidate.data_folder_value != nullptr &&
          !ReadFolder(candidate.key, candidate.data_folder_value, view, data_folder))
        continue;
      const bool setup_recorded = ReadFolder(candidate.key, kSetupFolderValue, view, setup_folder);
      if (!setup_recorded) setup_folder = JoinPath(program_folder, kSetupSubfolder);
      const bool qkb_recorded = ReadFolder(candidate.key, kQkbProgramFolderValue, view, qkb_program_folder);
      if (source != nullptr)
        *source = {candidate.key,  view,        candidate.program_folder_value, candidate.data_folder_value,
                   setup_recorded, qkb_recorded};
      return true;
    }
  }
  return false;
}

}  // namespace vtx::provo
