#include "platform/emulated/machine_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/emulated/machine_error.h"
#include "platform/read_only_file.h"

namespace vtx::platform::emulated {

MachineFileReader::MachineFileReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::vector<std::uint8_t>> MachineFileReader::Read(const std::filesystem::path& file) {
  return Read(file, kMostMachineFileBytes);
}

std::optional<std::vector<std::uint8_t>> MachineFileReader::Read(const std::filesystem::path& file,
                                                                 std::uint64_t most_bytes) {
  ReadOnlyFile opened(folder_, file, ReadOnlyFile::Accept::kRegularFile);
  if (opened.failure() == ReadOnlyFile::Failure::kMissing) return std::nullopt;
  if (!opened.is_open()) throw MachineError(file, 0, "cannot be read: " + opened.reason());
  const std::uint64_t file_bound = std::min(most_bytes, kMostMachineFileBytes);
  const std::uint64_t left = kMostMachineBytes - read_;
  std::optional<std::vector<std::uint8_t>> bytes = opened.ReadAll(std::min(file_bound, left));
  if (opened.failure() == ReadOnlyFile::Failure::kTooLarge) {
    if (left < file_bound)
      throw MachineError(file, 0,
                         "takes the machine past what all its files may hold together (" +
                             std::to_string(kMostMachineBytes >> 20) + " MiB): " + std::to_string(read_) +
                             " bytes were read before it, and " + opened.reason());
    throw MachineError(file, 0,
                       most_bytes < kMostMachineFileBytes
                           ? "is larger than this file may be: " + opened.reason()
                           : "is larger than a machine file may be (64 MiB): " + opened.reason());
  }
  if (!bytes) throw MachineError(file, 0, "cannot be read: " + opened.reason());
  read_ += bytes->size();
  return bytes;
}

}  // namespace vtx::platform::emulated
