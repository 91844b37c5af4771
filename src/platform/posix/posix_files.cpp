#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/portable/utf_codec.h"
#include "platform/posix/open_beneath.h"
#include "platform/posix/posix_errors.h"

namespace vtx::platform::posix {
namespace {

constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kFileAppendData = 0x0004;
constexpr std::uint32_t kReadAccess = kFileReadData | kGenericRead | kGenericAll;
constexpr std::uint32_t kWriteAccess = kFileWriteData | kFileAppendData | kGenericWrite | kGenericAll;

// The descriptor travels in the handle plus one, so that descriptor 0 is not the null handle.
FileHandle HandleOf(int descriptor) { return reinterpret_cast<FileHandle>(static_cast<std::intptr_t>(descriptor) + 1); }

int DescriptorOf(FileHandle file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1); }

// The path as Linux names it: UTF-8, with Windows' "\" separators as "/".
std::string LinuxPath(const char16_t* path) {
  int length = 0;
  while (path[length] != 0) ++length;
  std::string out(static_cast<std::size_t>(length) * 3, '\0');
  const int written = portable::WideToUtf8(path, length, out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// Linux answers ENOENT for a missing file and a missing folder alike; Windows tells them apart.
Status MissingFileStatus(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return kErrorFileNotFound;
  struct stat folder {};
  const std::string folder_path = path.substr(0, slash);
  if (::stat(folder_path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return kErrorPathNotFound;
  return kErrorFileNotFound;
}

// The lock range as fcntl takes it; false when it does not fit in off_t.
bool LockRange(std::uint64_t offset, std::uint32_t length_low, std::uint32_t length_high, struct flock& lock) {
  const std::uint64_t length = (static_cast<std::uint64_t>(length_high) << 32) | length_low;
  constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  if (offset > kLimit || length > kLimit - offset) return false;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;
  return true;
}

// The open flags of an access; not blocking keeps a FIFO in the path from holding the open until
// a writer comes.
int OpenFlags(std::uint32_t access) {
  const bool reads = (access & kReadAccess) != 0;
  const bool writes = (access & kWriteAccess) != 0;
  int mode = O_RDONLY;
  if (writes) mode = reads ? O_RDWR : O_WRONLY;
  return mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

// The opened descriptor as a handle, once it is a regular file.
Status Adopted(int descriptor, std::uint32_t flags_and_attributes, FileHandle& file) {
  struct stat info {};
  // Windows opens no folder as a file. Anything else that is no regular file is refused the same
  // way: a FIFO or a socket would answer an empty file while nobody writes, and hold the reader
  // while someone does; a device answers an empty file (/dev/null) or one without end
  // (/dev/zero), where the reader wants a file's contents.
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return kErrorAccessDenied;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  if ((flags_and_attributes & kFileFlagSequentialScan) != 0) ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  file = HandleOf(descriptor);
  return kErrorSuccess;
}

}  // namespace

Status PosixFiles::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t /*share_mode*/,
                               std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                               FileHandle& file) {
  if (path == nullptr) return kErrorInvalidParameter;
  if (creation_disposition != kOpenExisting) return kErrorInvalidParameter;
  const std::string linux_path = LinuxPath(path);
  if (linux_path.empty()) return kErrorPathNotFound;
  const int descriptor = ::open(linux_path.c_str(), OpenFlags(access));
  if (descriptor < 0) {
    const int error = errno;
    return error == ENOENT ? MissingFileStatus(linux_path) : StatusFromErrno(error);
  }
  return Adopted(descriptor, flags_and_attributes, file);
}

Status PosixFiles::CreateFileBeneath(const char16_t* folder, const char16_t* path, std::uint32_t access,
                                     std::uint32_t /*share_mode*/, std::uint32_t creation_disposition,
                                     std::uint32_t flags_and_attributes, FileHandle& file) {
  if (folder == nullptr || path == nullptr) return kErrorInvalidParameter;
  if (creation_disposition != kOpenExisting) return kErrorInvalidParameter;
  const std::string linux_path = LinuxPath(path);
  const BeneathOpen opened = OpenBeneath(LinuxPath(folder), linux_path, OpenFlags(access));
  if (opened.link) return kErrorAccessDenied;
  if (opened.descriptor < 0) {
    if (opened.error == ENOENT) return MissingFileStatus(linux_path);
    // A file where the path needs a folder: Windows answers that the path is not found.
    if (opened.error == ENOTDIR || opened.error == EINVAL) return kErrorPathNotFound;
    return StatusFromErrno(opened.error);
  }
  return Adopted(opened.descriptor, flags_and_attributes, file);
}

Status PosixFiles::LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                              std::uint32_t length_high) {
  if (file == nullptr) return kErrorInvalidHandle;
  // fcntl reads a length of 0 as "to the end of the file and beyond"; Windows locks nothing.
  if (length_low == 0 && length_high == 0) return kErrorSuccess;
  struct flock lock {};
  if (!LockRange(offset, length_low, length_high, lock)) return kErrorInvalidParameter;
  lock.l_type = (flags & kLockfileExclusiveLock) != 0 ? F_WRLCK : F_RDLCK;
  const bool wait = (flags & kLockfileFailImmediately) == 0;
  while (::fcntl(DescriptorOf(file), wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EACCES) return kErrorLockViolation;
    // A descriptor not open for the kind of lock asked for; Windows denies that access.
    if (error == EBADF) return kErrorAccessDenied;
    return StatusFromErrno(error);
  }
  return kErrorSuccess;
}

Status PosixFiles::UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                                std::uint32_t length_high) {
  if (file == nullptr) return kErrorInvalidHandle;
  if (length_low == 0 && length_high == 0) return kErrorSuccess;
  struct flock lock {};
  if (!LockRange(offset, length_low, length_high, lock)) return kErrorInvalidParameter;
  lock.l_type = F_UNLCK;
  if (::fcntl(DescriptorOf(file), F_OFD_SETLK, &lock) != 0) return StatusFromErrno(errno);
  return kErrorSuccess;
}

Status PosixFiles::GetFileSizeEx(FileHandle file, std::uint64_t& size) {
  if (file == nullptr) return kErrorInvalidHandle;
  struct stat info {};
  if (::fstat(DescriptorOf(file), &info) != 0) return StatusFromErrno(errno);
  size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return kErrorSuccess;
}

Status PosixFiles::ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  if (file == nullptr) return kErrorInvalidHandle;
  if (size > 0 && buffer == nullptr) return kErrorInvalidParameter;
  // Windows reads a disk file's whole request; read(2) may stop early, so ask again.
  auto* out = static_cast<unsigned char*>(buffer);
  std::uint32_t total = 0;
  while (total < size) {
    const ssize_t count = ::read(DescriptorOf(file), out + total, size - total);
    if (count < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    if (count == 0) break;
    total += static_cast<std::uint32_t>(count);
  }
  read = total;
  return kErrorSuccess;
}

Status PosixFiles::CloseHandle(FileHandle file) {
  if (file == nullptr) return kErrorInvalidHandle;
  return ::close(DescriptorOf(file)) == 0 ? kErrorSuccess : StatusFromErrno(errno);
}

}  // namespace vtx::platform::posix
