#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vtx::test {

// Another holder of a lock on a file, through the system's own calls rather than a port: its
// own handle, opened for reading and writing, with the first 4 GiB locked shared or exclusive.
class FileLockHolder {
 public:
  enum class Kind { kShared, kExclusive };

  FileLockHolder(const std::filesystem::path& path, Kind kind);
  FileLockHolder(const FileLockHolder&) = delete;
  FileLockHolder& operator=(const FileLockHolder&) = delete;
  ~FileLockHolder();

  [[nodiscard]] bool locked() const { return locked_; }

  // Replaces the file's content through the holder's own handle.
  void Rewrite(std::string_view bytes);

  // Gives the lock up; the handle stays open until the end of the scope.
  void Release();

 private:
  std::intptr_t handle_ = -1;
  bool locked_ = false;
};

// Creates (or replaces) a file of `size` bytes that occupies no disk space.
void MakeSparseFile(const std::filesystem::path& path, std::uint64_t size);

}  // namespace vtx::test
