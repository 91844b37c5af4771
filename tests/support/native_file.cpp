/*
 * Gives tests a file lock held by someone else and large files that need little disk space, once
 * for Windows and once for POSIX systems. FileLockHolder opens the file and locks it in its
 * constructor, can rewrite it through the same handle while locked, and unlocks in Release or at
 * the latest in its destructor. Problems are reported as test failures and not as exceptions.
 */
#include "native_file.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vtx::test {
namespace {

// Length in bytes of the locked range, which starts at offset 0. Locking and unlocking share it
// because UnlockFileEx must be given exactly the range that was locked.
constexpr std::uint32_t kLockLengthLow = 0xFFFFFFFF;

}  // namespace

#if defined(_WIN32)

FileLockHolder::FileLockHolder(const std::filesystem::path& path, Kind kind) {
  HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "CreateFileW failed with " << ::GetLastError();
    return;
  }
  // Stored before locking, so the destructor closes the file even when the lock is refused.
  handle_ = reinterpret_cast<std::intptr_t>(file);
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  locked_ = ::LockFileEx(file, flags, 0, kLockLengthLow, 0, &at) != FALSE;
  if (!locked_) ADD_FAILURE() << "LockFileEx failed with " << ::GetLastError();
}

FileLockHolder::~FileLockHolder() {
  Release();
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void FileLockHolder::Rewrite(std::string_view bytes) {
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER start{};
  DWORD written = 0;
  // The pointer goes back to the start first because an earlier rewrite left it at its end.
  // SetEndOfFile cuts at the current position, so a shorter text leaves no tail of the old one.
  const bool done = ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
                    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && ::SetEndOfFile(file);
  EXPECT_TRUE(done) << "rewriting failed with " << ::GetLastError();
}

void FileLockHolder::Release() {
  // Makes a second call harmless, which the destructor relies on after an explicit Release.
  if (!locked_) return;
  OVERLAPPED at{};
  EXPECT_TRUE(::UnlockFileEx(reinterpret_cast<HANDLE>(handle_), 0, kLockLengthLow, 0, &at));
  locked_ = false;
}

void MakeSparseFile(const std::filesystem::path& path, std::uint64_t size) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD returned = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool done = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  // Fetched before CloseHandle, which could replace the error code.
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  ASSERT_TRUE(done) << error;
}

#else

FileLockHolder::FileLockHolder(const std::filesystem::path& path, Kind kind) {
  // Opened for reading and writing because a write lock needs a writable descriptor and a read
  // lock a readable one.
  const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (file < 0) {
    ADD_FAILURE() << "open failed with errno " << errno;
    return;
  }
  handle_ = file;
  struct flock lock {};
  lock.l_type = kind == Kind::kExclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = kLockLengthLow;
  // This kind of lock belongs to the open file description. An ordinary fcntl lock belongs to the
  // process and would not conflict with code under test running in that same process. F_OFD_SETLK
  // returns at once instead of waiting.
  locked_ = ::fcntl(file, F_OFD_SETLK, &lock) == 0;
  if (!locked_) ADD_FAILURE() << "F_OFD_SETLK failed with errno " << errno;
}

FileLockHolder::~FileLockHolder() {
  Release();
  if (handle_ != -1) ::close(static_cast<int>(handle_));
}

void FileLockHolder::Rewrite(std::string_view bytes) {
  const int file = static_cast<int>(handle_);
  // pwrite names its offset, so no seek is needed; ftruncate then removes what a longer old text
  // left behind.
  const bool done = ::pwrite(file, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                    ::ftruncate(file, static_cast<off_t>(bytes.size())) == 0;
  EXPECT_TRUE(done) << "rewriting failed with errno " << errno;
}

void FileLockHolder::Release() {
  if (!locked_) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = kLockLengthLow;
  EXPECT_EQ(::fcntl(static_cast<int>(handle_), F_OFD_SETLK, &lock), 0);
  locked_ = false;
}

void MakeSparseFile(const std::filesystem::path& path, std::uint64_t size) {
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0) << errno;
  // Growing an empty file this way writes no data; the new range reads as zeros.
  const bool done = ::ftruncate(file, static_cast<off_t>(size)) == 0;
  ::close(file);
  ASSERT_TRUE(done) << errno;
}

#endif

}  // namespace vtx::test
