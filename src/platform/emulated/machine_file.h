#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vtx::platform::emulated {

// Machine files are small descriptions; anything larger is a mistake, not a machine. One file may
// hold no more than kMostMachineFileBytes, and all that loading a machine reads no more than
// kMostMachineBytes together, so that a folder of many large files cannot take the memory of the
// programs that read it (each holds the files' contents, and what it makes of them, at once).
inline constexpr std::uint64_t kMostMachineFileBytes = 64u << 20;
inline constexpr std::uint64_t kMostMachineBytes = 256u << 20;

// The files of one machine folder as loading the machine reads them: every file below the folder,
// reached through no symbolic link (or junction) inside it, wherever the link points, and all of
// them within kMostMachineBytes.
class MachineFileReader {
 public:
  explicit MachineFileReader(std::filesystem::path folder);

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  // The bytes of `file` (a path below the folder), or nothing when it does not exist. A file that
  // exists but cannot be read, is no regular file (a folder, a FIFO, a device), is reached through
  // a link, is larger than a machine file may be or than what is left of kMostMachineBytes,
  // throws MachineError.
  std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& file);
  // The same, for a file with a bound of its own (`most_bytes`, below the machine file's).
  std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& file, std::uint64_t most_bytes);

 private:
  std::filesystem::path folder_;
  std::uint64_t read_ = 0;
};

}  // namespace vtx::platform::emulated
