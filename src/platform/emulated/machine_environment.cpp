#include "platform/emulated/machine_environment.h"

#include "platform/portable/ascii_case.h"

namespace vtx::platform::emulated {

MachineEnvironment MachineEnvironment::Load(MachineFileReader& files) {
  MachineEnvironment environment;
  environment.Add(format::ReadEnvironmentText(files));
  return environment;
}

std::optional<format::EnvironmentFileError> MachineEnvironment::Parse(std::span<const std::uint8_t> bytes) {
  format::EnvironmentText text;
  std::optional<format::EnvironmentFileError> error = format::ParseEnvironmentText(bytes, text);
  if (!error) Add(text);
  return error;
}

void MachineEnvironment::Add(const format::EnvironmentText& text) {
  for (const format::EnvironmentVariable& variable : text.variables) Set(variable.name, variable.value);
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
