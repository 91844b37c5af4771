#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vtx::platform {

// A file from outside the program (a machine file, an events file, a firmware table), opened
// once and read through that one handle. What the file is and how large it is are asked of the
// opened handle, never of the path again, so that swapping the path for something else between
// a check and the read cannot make the read take what the check refused. Reads are bounded by
// the caller's limit, not by what the file says of its size: a file that grows, or a device
// that says nothing, stops at the limit.
class ReadOnlyFile {
 public:
  // What the opened file may be.
  enum class Accept {
    kRegularFile,  // a file on a disk; a folder, FIFO, device or socket is refused, without
                   // waiting for a FIFO's writer
    kStream,       // also a FIFO, a pipe or a device, read until it ends; a folder is refused
  };

  enum class Failure {
    kNone,
    kMissing,      // the path names nothing
    kNotAccepted,  // a folder, or (for kRegularFile) a FIFO, a device or a socket
    kTooLarge,     // larger than the limit of a read
    kLink,         // (opened below a folder) reached through a symbolic link or another
                   // reparse point below the folder
    kSystem,       // the system refused to open or read it
  };

  // Opens `path` for reading. On failure failure() and reason() say why; is_open() is false.
  ReadOnlyFile(const std::filesystem::path& path, Accept accept);
  // Opens `path`, which lies below `folder`, only when it is reached from the folder through no
  // symbolic link, junction or other reparse point, whatever the link points at (kLink): a file
  // of a folder that came from someone else is read from that folder and nowhere else. The
  // folder itself may be a link.
  ReadOnlyFile(const std::filesystem::path& folder, const std::filesystem::path& path, Accept accept);
  // The reason() of kLink, the same on every system.
  static const char kThroughLink[];
  // The process's standard input, not owned: it stays open after this object ends.
  static ReadOnlyFile StandardInput();

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  [[nodiscard]] bool is_open() const noexcept { return handle_ != kNoHandle; }
  [[nodiscard]] Failure failure() const noexcept { return failure_; }
  // Why the last step failed, to follow the file's name in a message: "it is a FIFO, not a
  // regular file", "Input/output error", "it is 1073741824 bytes, more than 16777216".
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }
  // The size the opened file gave when it was opened, for a regular file; nothing for a stream.
  [[nodiscard]] std::optional<std::uint64_t> size() const noexcept { return size_; }

  // Reads up to `capacity` bytes at the file position into `buffer`; `count` is 0 at the end.
  // False when the read fails (failure() and reason() say why).
  bool Read(void* buffer, std::size_t capacity, std::size_t& count);

  // The rest of the file, at most `limit` bytes: nothing when the opened file says it is larger
  // or when more than `limit` bytes come (kTooLarge), or when a read fails. Holds no more than
  // `limit` bytes plus one read at any time.
  std::optional<std::vector<std::uint8_t>> ReadAll(std::uint64_t limit);

 private:
  // A POSIX descriptor or a Windows HANDLE, as an integer wide enough for either.
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;

  ReadOnlyFile() = default;
  // Both constructors: `folder` is null for a path opened wherever it leads.
  void Open(const std::filesystem::path* folder, const std::filesystem::path& path, Accept accept);
  // Windows: the file of the handle open now, looked at only, opened again to be read; the new
  // handle must be of the same file. Fails and closes otherwise.
  void ReopenForReading(const std::filesystem::path& path);
  void Fail(Failure failure, std::string reason);
  void Close() noexcept;

  Handle handle_ = kNoHandle;
  bool owned_ = true;
  Failure failure_ = Failure::kNone;
  std::string reason_;
  std::optional<std::uint64_t> size_;
};

}  // namespace vtx::platform
