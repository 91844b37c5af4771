#pragma once

#include <filesystem>

namespace vtx::platform::emulated {

// Nothing of a machine is read through a symbolic link inside its folder, wherever it points
// (docs/machine.md, "The folder"): what a machine holds comes from anyone, and a link would read
// what lies outside with the rights of whoever reads the machine.

// Whether `path` is itself a symbolic link, a junction or another reparse point. Under Wine a
// Linux link to a folder shows as a reparse point and one to a file as the file itself; opening
// below the machine folder (ReadOnlyFile, FilesPort::CreateFileBeneath) refuses that one too.
bool IsLink(const std::filesystem::path& path);

// How a part of the machine that is a link is refused, after its path.
inline constexpr char kIsLink[] = "is a symbolic link, and no link inside a machine folder is followed";

}  // namespace vtx::platform::emulated
