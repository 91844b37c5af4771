#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/emulated/format/environment_text.h"
#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated {

// The environment variables of an emulated machine: exactly those its environment file lists
// (format/environment_text.h), names compared without regard to ASCII case.
class MachineEnvironment {
 public:
  // The machine's environment.txt; a malformed one throws MachineError.
  static MachineEnvironment Load(MachineFileReader& files);

  // Adds the variables of an environment file's bytes; a later line for a name replaces an
  // earlier one.
  std::optional<format::EnvironmentFileError> Parse(std::span<const std::uint8_t> bytes);

  void Set(std::u16string_view name, std::u16string_view value);
  [[nodiscard]] std::optional<std::u16string> Find(std::u16string_view name) const;

 private:
  void Add(const format::EnvironmentText& text);

  std::map<std::u16string, std::u16string> variables_;  // by folded name
};

}  // namespace vtx::platform::emulated
