// drives/: every file the module's code opened and every file or folder whose attributes it
// asked, under its drive letter. Names that differ only in ASCII case are one name, as on
// Windows: the first spelling seen is kept.

#include <map>
#include <string>

#include "drive_path.h"
#include "machine_files.h"
#include "platform/portable/utf_strings.h"

namespace vtx::inspect::capture {

std::vector<MachineFile> DriveFiles(const Recording& recording) {
  std::vector<MachineFile> files;
  std::map<std::u16string, std::u16string> spelling;  // lower case path: the path as first written
  for (const auto& [index, entry] : recording.drives) {
    const std::optional<DrivePath> parsed = ParseDrivePath(entry.path);
    if (!parsed) continue;
    std::u16string path = u"drives/";
    path += parsed->letter;
    for (const std::u16string& part : parsed->components) {
      const std::u16string lower = LowerAscii(path + u"/" + part);
      const auto [found, added] = spelling.try_emplace(lower, path + u"/" + part);
      path = found->second;
    }
    files.push_back({platform::portable::ToUtf8(path), entry.folder, entry.bytes});
  }
  return files;
}

}  // namespace vtx::inspect::capture
