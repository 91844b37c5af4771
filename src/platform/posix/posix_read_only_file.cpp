#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/open_beneath.h"

namespace vtx::platform {
namespace {

// What the opened file is when it is no regular file, for a message that says so.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something";
}

// Without O_NONBLOCK a FIFO's open waits for a writer that may never come; a stream is opened as
// asked, since waiting for its writer is what reading it means.
int OpenFlags(ReadOnlyFile::Accept accept) {
  return O_RDONLY | O_NOCTTY | O_CLOEXEC | (accept == ReadOnlyFile::Accept::kRegularFile ? O_NONBLOCK : 0);
}

ReadOnlyFile::Failure FailureOf(int error) {
  return error == ENOENT || error == ENOTDIR ? ReadOnlyFile::Failure::kMissing : ReadOnlyFile::Failure::kSystem;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path, Accept accept) { Open(nullptr, path, accept); }

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& folder, const std::filesystem::path& path, Accept accept) {
  Open(&folder, path, accept);
}

void ReadOnlyFile::Open(const std::filesystem::path* folder, const std::filesystem::path& path, Accept accept) {
  int descriptor = -1;
  int error = 0;
  if (folder != nullptr) {
    const posix::BeneathOpen opened = posix::OpenBeneath(folder->native(), path.native(), OpenFlags(accept));
    if (opened.link) {
      Fail(Failure::kLink, kThroughLink);
      return;
    }
    descriptor = opened.descriptor;
    error = opened.error;
  } else {
    do {
      descriptor = ::open(path.c_str(), OpenFlags(accept));
    } while (descriptor < 0 && errno == EINTR);
    error = errno;
  }
  if (descriptor < 0) {
    Fail(FailureOf(error), std::strerror(error));
    return;
  }
  handle_ = descriptor;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    Fail(Failure::kSystem, std::strerror(errno));
    Close();
    return;
  }
  const bool regular = S_ISREG(status.st_mode);
  if (S_ISDIR(status.st_mode) || (!regular && accept == Accept::kRegularFile)) {
    Fail(Failure::kNotAccepted, std::string("it is ") + KindOf(status.st_mode) + ", not a regular file");
    Close();
    return;
  }
  if (accept == Accept::kRegularFile) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  if (regular) size_ = static_cast<std::uint64_t>(status.st_size > 0 ? status.st_size : 0);
}

ReadOnlyFile ReadOnlyFile::StandardInput() {
  ReadOnlyFile file;
  file.handle_ = STDIN_FILENO;
  file.owned_ = false;
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    // What is left of it from the current position is what a read gets.
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (at >= 0 && at <= status.st_size) file.size_ = static_cast<std::uint64_t>(status.st_size - at);
  }
  return file;
}

bool ReadOnlyFile::Read(void* buffer, std::size_t capacity, std::size_t& count) {
  count = 0;
  if (!is_open()) return false;
  for (;;) {
    const ssize_t answer = ::read(static_cast<int>(handle_), buffer, capacity);
    if (answer >= 0) {
      count = static_cast<std::size_t>(answer);
      return true;
    }
    if (errno != EINTR) break;
  }
  Fail(Failure::kSystem, std::strerror(errno));
  return false;
}

void ReadOnlyFile::Close() noexcept {
  if (handle_ != kNoHandle && owned_) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
}

}  // namespace vtx::platform
