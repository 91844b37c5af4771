// The locked load: the file opened, locked shared, read in one piece and parsed.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

#include "config_text/ini_document.h"
#include "config_text/lock_wait.h"
#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/unique_file.h"

namespace vtx {
namespace {

constexpr std::uint32_t kShareAll = platform::kFileShareRead | platform::kFileShareWrite | platform::kFileShareDelete;
// The shared lock covers the first 4 GiB, as every product process that writes these files locks
// them.
constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint32_t kLockLengthLow = 0xFFFFFFFF;
constexpr std::uint32_t kLockLengthHigh = 0;

struct FreeBuffer {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
// The file's bytes, zero-filled by the allocator: a large block comes as untouched zero pages, so
// only the read writes them, and pages it does not reach are never touched.
using ReadBuffer = std::unique_ptr<std::uint8_t[], FreeBuffer>;

// Reads the locked file and parses it into `document`.
platform::Status ReadLocked(platform::FilesPort& files, platform::FileHandle file, IniDocument& document) {
  std::uint64_t size = 0;
  if (const platform::Status status = files.GetFileSizeEx(file, size); status != platform::kErrorSuccess) return status;
  if (size > kMaxIniFileSize) return platform::kErrorFileTooLarge;
  ReadBuffer buffer;
  std::uint32_t read = 0;
  if (size > 0) {
    // A 32-bit process cannot hold a block of nearly 4 GiB: the allocation fails.
    buffer.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
    if (!buffer) return platform::kErrorNotEnoughMemory;
    const platform::Status status = files.ReadFile(file, buffer.get(), static_cast<std::uint32_t>(size), read);
    if (status != platform::kErrorSuccess) return status;
  }
  try {
    IniDocument parsed;
    // Both fit the block that was allocated, so in a size_t.
    const auto parsed_size = static_cast<std::size_t>(std::min<std::uint64_t>(read, size));
    parsed.Parse(std::span<const std::uint8_t>(buffer.get(), parsed_size));
    document = std::move(parsed);
  } catch (const std::bad_alloc&) {
    return platform::kErrorNotEnoughMemory;
  } catch (const std::length_error&) {
    return platform::kErrorNotEnoughMemory;
  }
  return platform::kErrorSuccess;
}

// The shared lock, waiting while another handle holds a conflicting one. With an observer the
// lock is first tried without waiting, and the observer hears of a conflict before the wait.
platform::Status LockShared(platform::FilesPort& files, platform::FileHandle handle, const std::u16string& path) {
  LockWaitObserver* const observer = CurrentLockWaitObserver();
  if (observer != nullptr) {
    const platform::Status tried =
        files.LockFileEx(handle, platform::kLockfileFailImmediately, kLockOffset, kLockLengthLow, kLockLengthHigh);
    if (tried != platform::kErrorLockViolation) return tried;
    observer->BeforeWait(path);
  }
  return files.LockFileEx(handle, 0, kLockOffset, kLockLengthLow, kLockLengthHigh);
}

platform::Status LoadFile(const std::u16string& path, IniDocument& document) {
  platform::FilesPort& files = *platform::Current().files;
  platform::FileHandle handle = nullptr;
  platform::Status status = files.CreateFileW(path.c_str(), platform::kFileReadData, kShareAll, platform::kOpenExisting,
                                              platform::kFileFlagSequentialScan, handle);
  if (status != platform::kErrorSuccess) return status;
  const platform::UniqueFile file(platform::OpenFile{&files, handle});

  status = LockShared(files, handle, path);
  if (status != platform::kErrorSuccess) return status;
  const platform::UniqueFileLock lock(platform::FileLock{&files, handle, kLockOffset, kLockLengthLow, kLockLengthHigh});

  return ReadLocked(files, handle, document);
}

}  // namespace

bool IniDocument::Load(const std::u16string& path) {
  const platform::Status status = LoadFile(path, *this);
  platform::SetLastError(status);
  return status == platform::kErrorSuccess;
}

}  // namespace vtx
