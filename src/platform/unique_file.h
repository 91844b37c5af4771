#pragma once

#include <cstdint>

#include "platform/files_port.h"
#include "platform/unique_resource.h"

namespace vtx::platform {

// A file opened through a files port, closed through the same port.
struct OpenFile {
  FilesPort* port = nullptr;
  FileHandle handle = nullptr;
  friend bool operator==(const OpenFile&, const OpenFile&) = default;
};

struct OpenFileTraits {
  using handle_type = OpenFile;
  static OpenFile invalid() noexcept { return {}; }
  static void close(OpenFile file) noexcept { file.port->CloseHandle(file.handle); }
};

using UniqueFile = unique_resource<OpenFileTraits>;

// A range locked through a files port, unlocked with the same range.
struct FileLock {
  FilesPort* port = nullptr;
  FileHandle handle = nullptr;
  std::uint64_t offset = 0;
  std::uint32_t length_low = 0;
  std::uint32_t length_high = 0;
  friend bool operator==(const FileLock&, const FileLock&) = default;
};

struct FileLockTraits {
  using handle_type = FileLock;
  static FileLock invalid() noexcept { return {}; }
  static void close(FileLock lock) noexcept {
    lock.port->UnlockFileEx(lock.handle, lock.offset, lock.length_low, lock.length_high);
  }
};

using UniqueFileLock = unique_resource<FileLockTraits>;

}  // namespace vtx::platform
