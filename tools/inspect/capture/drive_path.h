#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::inspect::capture {

// A Windows path on a drive, as a machine folder keeps it: the drive letter in lower case and
// the components, "." and ".." resolved (".." stops at the root).
struct DrivePath {
  char16_t letter = u'c';
  std::vector<std::u16string> components;
};

// `C:\dir\file`, `C:/dir/file` or `\\?\C:\dir\file`; nothing for any other form (a UNC path, a
// relative one), which no drive of a machine folder holds.
std::optional<DrivePath> ParseDrivePath(std::u16string_view path);

// "C:\dir\file" again, from the parsed form.
std::u16string DrivePathText(const DrivePath& path);

}  // namespace vtx::inspect::capture
