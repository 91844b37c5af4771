#include "platform/emulated/machine_settings.h"

#include <charconv>

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_text.h"
#include "platform/portable/key_value_line.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void ReadSettingLines(const std::filesystem::path& file, std::u16string_view text,
                      const std::function<void(std::size_t, std::u16string_view, std::u16string_view)>& each) {
  std::size_t number = 0;
  for (const std::u16string_view line : SplitLines(text)) {
    ++number;
    const portable::KeyValueLine<char16_t> setting = portable::ReadKeyValueLine(line);
    if (setting.kind == portable::KeyValueLineKind::kComment) continue;
    if (setting.kind == portable::KeyValueLineKind::kNoEquals)
      throw MachineError(file, number, "a setting needs the form Name=value");
    if (setting.name.empty()) throw MachineError(file, number, "a setting needs a name");
    each(number, setting.name, setting.value);
  }
}

MachineSettings MachineSettings::Load(MachineFileReader& files, const std::filesystem::path& file,
                                      std::initializer_list<std::string_view> known) {
  MachineSettings settings;
  settings.file_ = file;
  const auto bytes = files.Read(file);
  if (!bytes) return settings;
  std::string reason;
  const std::optional<std::u16string> text = DecodeMachineText(*bytes, reason);
  if (!text) throw MachineError(file, 0, reason);
  ReadSettingLines(file, *text, [&](std::size_t number, std::u16string_view name16, std::u16string_view value) {
    const std::string name = portable::ToUtf8(name16);
    bool is_known = false;
    for (const std::string_view candidate : known) is_known = is_known || Folded(candidate) == Folded(name);
    if (!is_known) throw MachineError(file, number, "unknown setting \"" + name + "\"");
    settings.entries_[Folded(name)] = Entry{portable::ToUtf8(value), number};
  });
  return settings;
}

bool MachineSettings::Has(std::string_view name) const { return entries_.find(Folded(name)) != entries_.end(); }

std::optional<std::string> MachineSettings::Text(std::string_view name) const {
  const auto found = entries_.find(Folded(name));
  if (found == entries_.end()) return std::nullopt;
  return found->second.value;
}

bool MachineSettings::Flag(std::string_view name, bool absent) const {
  const std::optional<std::string> value = Text(name);
  if (!value) return absent;
  const std::string folded = Folded(*value);
  if (folded == "yes" || folded == "true" || folded == "1") return true;
  if (folded == "no" || folded == "false" || folded == "0") return false;
  Refuse(name, "\"" + std::string(name) + "\" is yes or no");
}

std::uint32_t MachineSettings::Number(std::string_view name, std::uint32_t absent) const {
  const std::optional<std::string> value = Text(name);
  if (!value) return absent;
  const std::optional<std::uint32_t> number = ParseNumber(*value);
  if (!number) Refuse(name, "\"" + std::string(name) + "\" needs a 32-bit number (decimal, or hexadecimal after 0x)");
  return *number;
}

void MachineSettings::Refuse(std::string_view name, const std::string& reason) const {
  const auto found = entries_.find(Folded(name));
  throw MachineError(file_, found != entries_.end() ? found->second.line : 0, reason);
}

std::optional<std::uint32_t> ParseWindowsVersion(std::string_view text) {
  std::uint32_t parts[3] = {0, 0, 0};
  std::size_t count = 0;
  while (count < 3) {
    const std::size_t dot = text.find('.');
    const std::optional<std::uint32_t> part = ParseNumber(text.substr(0, dot));
    if (!part || text.substr(0, dot).starts_with("0x")) return std::nullopt;
    parts[count++] = *part;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
    if (count == 3) return std::nullopt;
  }
  if (count < 2 || parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0x7FFF) return std::nullopt;
  return parts[0] | parts[1] << 8 | parts[2] << 16;
}

}  // namespace vtx::platform::emulated
