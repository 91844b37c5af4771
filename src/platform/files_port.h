#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// An open file, as CreateFileW answers it. The port hands out only valid handles, so null never
// names a file (Windows' INVALID_HANDLE_VALUE stays inside the win32 backend).
using FileHandle = void*;

// CreateFileW access rights, sharing, disposition and flags.
inline constexpr std::uint32_t kFileReadData = 0x0001;
inline constexpr std::uint32_t kFileWriteData = 0x0002;
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kFileShareDelete = 0x4;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFileFlagSequentialScan = 0x08000000;

// LockFileEx flags: without them the lock is shared and the call waits until it is granted.
inline constexpr std::uint32_t kLockfileFailImmediately = 0x1;
inline constexpr std::uint32_t kLockfileExclusiveLock = 0x2;

// Files, in the terms of the Windows calls of the same names. Paths are Windows paths: a backend
// for another system takes "\" as a folder separator, as Windows does.
class FilesPort {
 public:
  virtual ~FilesPort() = default;

  // Opens an existing file (kOpenExisting is the only disposition every backend knows). `file`
  // is untouched on failure: kErrorFileNotFound, kErrorPathNotFound when a folder of the path is
  // missing, kErrorAccessDenied for a folder, for anything that is no file on a disk (a FIFO, a
  // pipe, a device) or a file that may not be opened.
  virtual Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                             std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                             FileHandle& file) = 0;

  // CreateFileW of `path`, a host path below the host folder `folder`, only when the file is
  // reached from the folder through no symbolic link, junction or other reparse point below it,
  // wherever that points: kErrorAccessDenied otherwise, as for a file that may not be opened.
  // For the files of a folder that came from someone else (an emulated machine's drives). A
  // backend that cannot promise it refuses every such open, as this one does.
  virtual Status CreateFileBeneath(const char16_t* /*folder*/, const char16_t* /*path*/, std::uint32_t /*access*/,
                                   std::uint32_t /*share_mode*/, std::uint32_t /*creation_disposition*/,
                                   std::uint32_t /*flags_and_attributes*/, FileHandle& /*file*/) {
    return kErrorAccessDenied;
  }

  // Locks `length_high`:`length_low` bytes from `offset`, shared or (kLockfileExclusiveLock)
  // exclusive; a lock held through another handle makes the call wait, or fail with
  // kErrorLockViolation under kLockfileFailImmediately. The range may lie beyond the end of the
  // file. An exclusive lock needs a handle opened for writing.
  virtual Status LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                            std::uint32_t length_high) = 0;
  virtual Status UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                              std::uint32_t length_high) = 0;

  // `size` is untouched on failure.
  virtual Status GetFileSizeEx(FileHandle file, std::uint64_t& size) = 0;

  // Reads up to `size` bytes at the file position; `read` is the count, short only at the end of
  // the file.
  virtual Status ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) = 0;

  virtual Status CloseHandle(FileHandle file) = 0;
};

}  // namespace vtx::platform
