#pragma once

#include <windows.h>

#include <filesystem>

namespace vtx::platform::win32 {

// Whether the file open as `opened` is `path` itself, `path` lying below `folder`: the system's
// final path of the handle, with every symbolic link, junction and mount point resolved, must be
// the folder's final path followed by the rest of `path`, compared without regard to case as
// Windows names are. A link anywhere below the folder changes the final path, wherever it
// points; the folder itself may be a link. Under Wine, which shows a Linux symbolic link to a
// file as the file itself, the final path is the link's target, so such a link is seen too.
bool IsBeneath(HANDLE opened, const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace vtx::platform::win32
