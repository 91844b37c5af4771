#include "platform/emulated/machine_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/emulated/machine_error.h"

namespace vtx::platform::emulated {
namespace {

// Machine files are small descriptions; anything larger is a mistake, not a machine.
constexpr std::uintmax_t kMaximumFileSize = 64u << 20;

// What a path is when it is no regular file, for a message that says so: a FIFO or a device
// would otherwise show up as whatever asking its size answers ("Operation not supported").
std::string KindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "something";
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (error) throw MachineError(file, 0, "cannot be read: " + error.message());
  // Checked before opening: opening a FIFO waits for a writer that never comes.
  if (!std::filesystem::is_regular_file(status))
    throw MachineError(file, 0, "cannot be read: it is " + KindOf(status.type()) + ", not a regular file");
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
