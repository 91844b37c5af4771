#include "platform/emulated/machine_file.h"

#include <algorithm>
#include <string>

#include "platform/emulated/machine_error.h"
#include "platform/read_only_file.h"

namespace vtx::platform::emulated {
namespace {

// Machine files are small descriptions; anything larger is a mistake, not a machine.
constexpr std::uint64_t kMaximumFileSize = 64u << 20;

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file) {
  return ReadMachineFile(file, kMaximumFileSize);
}

std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file, std::uint64_t most_bytes) {
  ReadOnlyFile opened(file, ReadOnlyFile::Accept::kRegularFile);
  if (opened.failure() == ReadOnlyFile::Failure::kMissing) return std::nullopt;
  if (!opened.is_open()) throw MachineError(file, 0, "cannot be read: " + opened.reason());
  std::optional<std::vector<std::uint8_t>> bytes = opened.ReadAll(std::min(most_bytes, kMaximumFileSize));
  if (opened.failure() == ReadOnlyFile::Failure::kTooLarge)
    throw MachineError(file, 0,
                       most_bytes < kMaximumFileSize
                           ? "is larger than this file may be: " + opened.reason()
                           : "is larger than a machine file may be (64 MiB): " + opened.reason());
  if (!bytes) throw MachineError(file, 0, "cannot be read: " + opened.reason());
  return bytes;
}

}  // namespace vtx::platform::emulated
