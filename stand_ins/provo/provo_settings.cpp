#include "provo_settings.h"

#include <charconv>
#include <string_view>

#include "platform/portable/key_value_line.h"

namespace vtx::provo_stand_in {
namespace {

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view left, std::string_view right) { return platform::portable::SameKeyName(left, right); }

}  // namespace

std::optional<Settings> ParseSettings(std::span<const std::uint8_t> bytes, std::string& error) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Settings settings;
  bool in_provo_section = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      in_provo_section = line.back() == ']' && SameName(Trim(line.substr(1, line.size() - 2)), "Provo");
      continue;
    }
    const platform::portable::KeyValueLine<char> setting = platform::portable::ReadKeyValueLine(line);
    if (!in_provo_section || setting.kind != platform::portable::KeyValueLineKind::kPair) continue;
    const std::string_view key = setting.name;
    const std::string_view value = setting.value;
    if (SameName(key, "Variant")) {
      if (SameName(value, "write")) {
        settings.variant = Variant::kWrite;
      } else if (SameName(value, "fail")) {
        settings.variant = Variant::kFail;
      } else if (SameName(value, "exit")) {
        settings.variant = Variant::kExit;
      } else {
        error = "unknown Variant \"" + std::string(value) + "\" (write, fail or exit)";
        return std::nullopt;
      }
    } else if (SameName(key, "ExitCode")) {
      std::uint32_t code = 0;
      const auto [last, failure] = std::from_chars(value.data(), value.data() + value.size(), code);
      if (failure != std::errc() || last != value.data() + value.size()) {
        error = "ExitCode \"" + std::string(value) + "\" is not a decimal number";
        return std::nullopt;
      }
      settings.failure_code = code;
    }
  }
  return settings;
}

}  // namespace vtx::provo_stand_in
