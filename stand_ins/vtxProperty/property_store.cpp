#include "property_store.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace vtx::settings::stand_in {
namespace {

std::string_view Trim(std::string_view text) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::filesystem::path> MachineFolder() {
#if defined(_WIN32)
  // The process environment itself, not the C runtime's copy, so that what a host sets with
  // SetEnvironmentVariableW is seen.
  wchar_t name[sizeof kMachineSetting];
  for (std::size_t i = 0; i < sizeof kMachineSetting; ++i) name[i] = static_cast<wchar_t>(kMachineSetting[i]);
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, folder.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  folder.resize(length);
  return std::filesystem::path(folder);
#else
  const char* folder = std::getenv(kMachineSetting);
  if (folder == nullptr || folder[0] == '\0') return std::nullopt;
  return std::filesystem::path(folder);
#endif
}

}  // namespace

PropertyValue FindProperty(std::string_view store_text, std::string_view name) {
  PropertyValue result{Lookup::kPropertyMissing, 0};
  while (!store_text.empty()) {
    const std::size_t end = store_text.find('\n');
    std::string_view line = store_text.substr(0, end);
    store_text.remove_prefix(end == std::string_view::npos ? store_text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    if (Trim(line.substr(0, equals)) != name) continue;

    std::string_view text = Trim(line.substr(equals + 1));
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size() || text.empty()) {
      result = {Lookup::kInvalid, 0};
    } else {
      result = {Lookup::kFound, value};
    }
  }
  return result;
}

std::optional<std::string> ReadStore() {
  const std::optional<std::filesystem::path> folder = MachineFolder();
  if (!folder) return std::nullopt;
  std::ifstream file(*folder / kStoreFileName, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return text;
}

}  // namespace vtx::settings::stand_in
