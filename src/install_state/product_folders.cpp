#include "install_state/product_folders.h"

#include <string_view>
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
// What JoinPath trims from both ends of a folder.
constexpr char16_t kBlanks[] = u" \t";

// A folder value that the module reads files from or starts the installer from (the program and
// the setup folder), taken only when it is absolute (IsAbsoluteWindowsPath: the registry speaks
// Windows, on an emulated machine too) once the blanks and tabs around it are gone, as JoinPath
// drops them: a relative one would be resolved against the current folder of whatever process
// loaded the module, where anyone may have put an installer and a state file. Such a value
// counts as missing; `folder` is written, as read, only when the value is taken.
bool ReadUsedFolder(const char16_t* key, const char16_t* value, std::uint32_t view, std::u16string& folder) {
  std::u16string read;
  if (!ReadRegistryString(platform::kHkeyLocalMachine, key, value, read, view)) return false;
  const std::size_t first = read.find_first_not_of(kBlanks);
  const std::u16string_view trimmed =
      first == std::u16string::npos
          ? std::u16string_view()
          : std::u16string_view(read).substr(first, read.find_last_not_of(kBlanks) - first + 1);
  if (!platform::portable::IsAbsoluteWindowsPath(trimmed)) return false;
  folder = std::move(read);
  return true;
}

// A folder value that is only recorded (the data and the QKB folder, copied into the setup
// information and never opened): any text is taken, as read.
bool ReadRecordedFolder(const char16_t* key, const char16_t* value, std::uint32_t view, std::u16string& folder) {
  return ReadRegistryString(platform::kHkeyLocalMachine, key, value, folder, view);
}

}  // namespace

bool find_product_folders(std::u16string& program_folder, std::u16string& data_folder, std::u16string& setup_folder,
                          std::u16string& qkb_program_folder, ProductFoldersSource* source) {
  for (const std::uint32_t view : kViews) {
    for (const Candidate& candidate : kCandidates) {
      if (!ReadUsedFolder(candidate.key, candidate.program_folder_value, view, program_folder)) continue;
      if (candidate.data_folder_value != nullptr &&
          !ReadRecordedFolder(candidate.key, candidate.data_folder_value, view, data_folder))
        continue;
      const bool setup_recorded = ReadUsedFolder(candidate.key, kSetupFolderValue, view, setup_folder);
      if (!setup_recorded) setup_folder = JoinPath(program_folder, kSetupSubfolder);
      const bool qkb_recorded = ReadRecordedFolder(candidate.key, kQkbProgramFolderValue, view, qkb_program_folder);
      if (source != nullptr)
        *source = {candidate.key,  view,        candidate.program_folder_value, candidate.data_folder_value,
                   setup_recorded, qkb_recorded};
      return true;
    }
  }
  return false;
}

}  // namespace vtx::provo
