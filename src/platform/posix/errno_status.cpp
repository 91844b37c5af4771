#include "platform/posix/errno_status.h"

#include <cerrno>

namespace vtx::platform::posix {
namespace {

// Win32 codes that only this mapping names.
constexpr Status kErrorTooManyOpenFiles = 4;
constexpr Status kErrorWriteProtect = 19;
constexpr Status kErrorGenFailure = 31;
constexpr Status kErrorSharingViolation = 32;
constexpr Status kErrorHandleDiskFull = 39;
constexpr Status kErrorFilenameExcedRange = 206;
constexpr Status kErrorPossibleDeadlock = 1131;
constexpr Status kErrorCantResolveFilename = 1921;

}  // namespace

Status StatusFromErrno(int error) {
  switch (error) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EROFS: return kErrorWriteProtect;
    case ETXTBSY:
    case EBUSY: return kErrorSharingViolation;
    case EAGAIN: return kErrorLockViolation;
    case ENOSPC: return kErrorHandleDiskFull;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    case EFBIG:
    case EOVERFLOW: return kErrorFileTooLarge;
    case EDEADLK: return kErrorPossibleDeadlock;
    case ELOOP: return kErrorCantResolveFilename;
    case EINVAL: return kErrorInvalidParameter;
    default: return kErrorGenFailure;
  }
}

}  // namespace vtx::platform::posix
