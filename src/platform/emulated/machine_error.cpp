#include "platform/emulated/machine_error.h"

namespace vtx::platform::emulated {
namespace {

std::string Describe(const std::filesystem::path& file, std::size_t line, const std::string& reason) {
  const std::u8string name = file.u8string();
  std::string message(name.begin(), name.end());
  if (line != 0) {
    message += ':';
    message += std::to_string(line);
  }
  message += ": ";
  message += reason;
  return message;
}

}  // namespace

MachineError::MachineError(const std::filesystem::path& file, std::size_t line, const std::string& reason)
    : std::runtime_error(Describe(file, line, reason)), file_(file), line_(line), reason_(reason) {}

}  // namespace vtx::platform::emulated
