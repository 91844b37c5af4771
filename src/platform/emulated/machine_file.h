#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vtx::platform::emulated {

// The bytes of a machine file, or nothing when it does not exist. A file that exists but cannot
// be read, is no regular file (a folder, a FIFO, a device) or is larger than a machine file may
// be (64 MiB) throws MachineError.
std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file);
// The same, for a file with a bound of its own (`most_bytes`, below the machine file's).
std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file, std::uint64_t most_bytes);

}  // namespace vtx::platform::emulated
