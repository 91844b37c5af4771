#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vtx::platform::emulated {

struct EnvironmentFileError {
  std::size_t line = 0;
  std::string reason;
};

// The environment variables of an emulated machine: exactly those its environment file lists,
// names compared without regard to ASCII case.
class MachineEnvironment {
 public:
  // The file: one NAME=value per line by the key=value rule of the machine's text files
  // (platform/portable/key_value_line.h: blanks around name and value dropped, blank lines and
  // lines starting with ";" or "#" ignored); a later line for a name replaces an earlier one.
  // UTF-8 or UTF-16 little-endian with its byte-order mark.
  std::optional<EnvironmentFileError> Parse(std::span<const std::uint8_t> bytes);

  void Set(std::u16string_view name, std::u16string_view value);
  [[nodiscard]] std::optional<std::u16string> Find(std::u16string_view name) const;

 private:
  std::map<std::u16string, std::u16string> variables_;  // by folded name
};

}  // namespace vtx::platform::emulated
