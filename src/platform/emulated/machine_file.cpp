#include "platform/emulated/machine_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/emulated/machine_error.h"

namespace vtx::platform::emulated {
namespace {

// Machine files are small descriptions; anything larger is a mistake, not a machine.
constexpr std::uintmax_t kMaximumFileSize = 64u << 20;

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw MachineError(file, 0, "cannot be read: " + error.message());
  if (size > kMaximumFileSize) throw MachineError(file, 0, "is larger than a machine file may be (64 MiB)");
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw MachineError(file, 0, "cannot be opened");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw MachineError(file, 0, "cannot be read");
  return bytes;
}

}  // namespace vtx::platform::emulated
