#include "platform/posix/posix_errors.h"

#include <cerrno>

namespace vtx::platform::posix {

Status StatusFromErrno(int error) {
  switch (error) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENAMETOOLONG: return kErrorBadPathname;
    case ENOEXEC: return kErrorBadExeFormat;
    case EINVAL: return kErrorInvalidParameter;
    default: return kErrorInvalidFunction;
  }
}

}  // namespace vtx::platform::posix
