#include "platform/posix/open_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/posix/owned_descriptor.h"

namespace vtx::platform::posix {
namespace {

using Descriptor = OwnedDescriptor;

#ifdef O_PATH
// A folder of the path is only passed through: it needs no right to be read.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

int OpenAt(int folder, const char* name, int flags) {
  int descriptor = -1;
  do {
    descriptor = ::openat(folder, name, flags);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Why opening `name` in `folder` failed: O_NOFOLLOW answers ELOOP for a link as the last
// component, and a link opened as a folder answers ENOTDIR as a file there would.
BeneathOpen Failed(int folder, const std::string& name, int error) {
  BeneathOpen failed;
  failed.error = error;
  struct stat status {};
  failed.link =
      error == ELOOP || (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode));
  return failed;
}

}  // namespace

BeneathOpen OpenBeneath(const std::string& folder, const std::string& path, int flags) {
  std::string_view below(path);
  if (folder.empty() || below.substr(0, folder.size()) != folder) return {-1, EINVAL, false};
  below.remove_prefix(folder.size());
  if (folder.back() != '/') {
    if (below.empty() || below.front() != '/') return {-1, EINVAL, false};
  }
  while (!below.empty() && below.front() == '/') below.remove_prefix(1);
  if (below.empty()) return {-1, EINVAL, false};

  Descriptor current(OpenAt(AT_FDCWD, folder.c_str(), kFolderFlags & ~O_NOFOLLOW));
  if (!current) return {-1, errno, false};
  for (;;) {
    const std::size_t slash = below.find('/');
    const std::string name(below.substr(0, slash));
    if (name == "." || name == "..") return {-1, EINVAL, false};
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : below.substr(slash);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) {
      const int descriptor = OpenAt(current.get(), name.c_str(), flags | O_NOFOLLOW);
      if (descriptor < 0) return Failed(current.get(), name, errno);
      return {descriptor, 0, false};
    }
    Descriptor next(OpenAt(current.get(), name.c_str(), kFolderFlags));
    if (!next) return Failed(current.get(), name, errno);
    current = std::move(next);
    below = rest;
  }
}

}  // namespace vtx::platform::posix
