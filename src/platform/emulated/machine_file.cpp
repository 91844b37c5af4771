#include "platform/emulated/machine_file.h"

#include <string>

#include "platform/emulated/machine_error.h"
#include "platform/read_only_file.h"

namespace vtx::platform::emulated {
namespace {

// Machine files are small descriptions; anything larger is a mistake, not a machine.
constexpr std::uint64_t kMaximumFileSize = 64u << 20;

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file) {
  ReadOnlyFile opened(file, ReadOnlyFile::Accept::kRegularFile);
  if (opened.failure() == ReadOnlyFile::Failure::kMissing) return std::nullopt;
  if (!opened.is_open()) throw MachineError(file, 0, "cannot be read: " + opened.reason());
  std::optional<std::vector<std::uint8_t>> bytes = opened.ReadAll(kMaximumFileSize);
  if (opened.failure() == ReadOnlyFile::Failure::kTooLarge)
    throw MachineError(file, 0, "is larger than a machine file may be (64 MiB): " + opened.reason());
  if (!bytes) throw MachineError(file, 0, "cannot be read: " + opened.reason());
  return bytes;
}

}  // namespace vtx::platform::emulated
