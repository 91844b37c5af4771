#include "platform/emulated/machine_error.h"

#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

std::string Describe(const std::filesystem::path& file, std::size_t line, const std::string& reason) {
  // A host path need not be text (Linux names are bytes): what is none is shown by byte.
  const std::u8string name = file.u8string();
  std::string message = portable::Utf8WithStrayBytesNamed(std::string(name.begin(), name.end()));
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
