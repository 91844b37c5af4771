#pragma once

#include <string>

namespace vtx::platform::posix {

// What opening a file below a folder came to.
struct BeneathOpen {
  int descriptor = -1;  // the file, open with the flags asked for; -1 on failure
  int error = 0;        // errno of the failure: ENOENT, ENOTDIR (a folder of the path is a file), ...
  bool link = false;    // the failure is a component that is a symbolic link
};

// Opens `path`, which lies below `folder` ("folder/a/b"), one component at a time from the
// folder's own descriptor, following no symbolic link below the folder: a component that is a
// link fails with `link` set, whatever it points at, so that nothing outside the folder is ever
// reached through one (and no check of a path can be outrun by a link swapped in after it). The
// folder itself may be a link; whoever named it chose it. `flags` are the last component's open
// flags (O_NOFOLLOW is added). A path that does not lie below the folder fails with EINVAL.
BeneathOpen OpenBeneath(const std::string& folder, const std::string& path, int flags);

}  // namespace vtx::platform::posix
