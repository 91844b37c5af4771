#include "platform/emulated/format/environment_text.h"

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_text.h"
#include "platform/portable/key_value_line.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated::format {

std::optional<EnvironmentFileError> ParseEnvironmentText(std::span<const std::uint8_t> bytes, EnvironmentText& into) {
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
    into.variables.push_back({std::u16string(variable.name), std::u16string(variable.value)});
  }
  return std::nullopt;
}

EnvironmentText ReadEnvironmentText(MachineFileReader& files) {
  EnvironmentText environment;
  const std::filesystem::path file = files.folder() / kEnvironmentFileName;
  if (const auto bytes = files.Read(file)) {
    if (const std::optional<EnvironmentFileError> error = ParseEnvironmentText(*bytes, environment))
      throw MachineError(file, error->line, error->reason);
  }
  return environment;
}

FolderEntries WriteEnvironmentText(const EnvironmentText& environment) {
  if (environment.variables.empty()) return {};
  std::u16string text;
  for (const EnvironmentVariable& variable : environment.variables)
    text += variable.name + u"=" + variable.value + u"\n";
  return {{portable::ToUtf8(kEnvironmentFileName), false, EncodeMachineText(text)}};
}

}  // namespace vtx::platform::emulated::format
