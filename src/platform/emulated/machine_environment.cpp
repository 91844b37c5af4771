#include "platform/emulated/machine_environment.h"

#include "platform/emulated/machine_text.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/key_value_line.h"

namespace vtx::platform::emulated {

std::optional<EnvironmentFileError> MachineEnvironment::Parse(std::span<const std::uint8_t> bytes) {
  std::string reason;
  const std::optional<std::u16string> text = DecodeMachineText(bytes, reason);
  if (!text) return EnvironmentFileError{1, reason};
  const std::vector<std::u16string_view> lines = SplitLines(*text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const portable::KeyValueLine<char16_t> variable = portable::ReadKeyValueLine(lines[i]);
    if (variable.kind == portable::KeyValueLineKind::kComment) continue;
    if (variable.kind == portable::KeyValueLineKind::kNoEquals)
      return EnvironmentFileError{i + 1, "expected NAME=value"};
    if (variable.name.empty()) return EnvironmentFileError{i + 1, "a variable without a name"};
    Set(variable.name, variable.value);
  }
  return std::nullopt;
}

void MachineEnvironment::Set(std::u16string_view name, std::u16string_view value) {
  variables_[portable::FoldedName(name)] = std::u16string(value);
}

std::optional<std::u16string> MachineEnvironment::Find(std::u16string_view name) const {
  const auto found = variables_.find(portable::FoldedName(name));
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vtx::platform::emulated
