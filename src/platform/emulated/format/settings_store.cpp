#include "platform/emulated/format/settings_store.h"

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_settings.h"
#include "platform/emulated/machine_text.h"
#include "platform/portable/key_value_line.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated::format {
namespace {

bool IsUtf16(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

// The text of each comment line that says something.
std::vector<std::u16string> Comments(std::u16string_view text) {
  std::vector<std::u16string> comments;
  for (const std::u16string_view line : SplitLines(text)) {
    const std::u16string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || portable::ReadKeyValueLine(trimmed).kind != portable::KeyValueLineKind::kComment) continue;
    comments.emplace_back(TrimBlanks(trimmed.substr(1)));
  }
  return comments;
}

}  // namespace

std::optional<SettingsStore> ReadSettingsStore(MachineFileReader& files) {
  const std::filesystem::path file = files.folder() / kSettingsStoreFileName;
  const auto bytes = files.Read(file);
  if (!bytes) return std::nullopt;
  if (IsUtf16(*bytes))
    throw MachineError(file, 0,
                       "is UTF-16 text, which the settings library cannot read; write the settings store in UTF-8");
  std::string reason;
  const std::optional<std::u16string> text = DecodeMachineText(*bytes, reason);
  if (!text) throw MachineError(file, 0, reason);
  SettingsStore store;
  ReadSettingLines(file, *text, [&store](std::size_t, std::u16string_view name, std::u16string_view value) {
    store.settings.push_back({std::u16string(name), std::u16string(value)});
  });
  store.comments = Comments(*text);
  return store;
}

FolderEntries WriteSettingsStore(const std::optional<SettingsStore>& store) {
  if (!store) return {};
  std::u16string text;
  for (const std::u16string& comment : store->comments) text += u"; " + comment + u"\n";
  for (const StoreSetting& setting : store->settings) text += setting.name + u"=" + setting.value + u"\n";
  return {{kSettingsStoreFileName, false, EncodeMachineText(text)}};
}

}  // namespace vtx::platform::emulated::format
