#include "recording_registry.h"

#include <array>
#include <string_view>

namespace vtx::inspect::capture {
namespace {

constexpr std::u16string_view kWow64Node = u"wow6432node";
// The subkeys of the shared classes key that stay redirected in the 32-bit view.
constexpr std::array<std::u16string_view, 5> kRedirectedClasses = {u"clsid", u"directshow", u"interface", u"media type",
                                                                   u"mediafoundation"};

std::vector<std::u16string> Components(const char16_t* subkey) {
  std::vector<std::u16string> parts;
  if (subkey == nullptr) return parts;
  std::u16string part;
  for (const char16_t* c = subkey; *c != u'\0'; ++c) {
    if (*c == u'\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += *c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

bool RootOf(platform::RegistryKey key, std::u16string& root, std::vector<std::u16string>& path) {
  path.clear();
  if (key == platform::kHkeyLocalMachine)
    root = u"HKEY_LOCAL_MACHINE";
  else if (key == platform::kHkeyClassesRoot) {
    root = u"HKEY_LOCAL_MACHINE";
    path = {u"SOFTWARE", u"Classes"};
  } else if (key == platform::kHkeyCurrentUser)
    root = u"HKEY_CURRENT_USER";
  else if (key == platform::kHkeyUsers)
    root = u"HKEY_USERS";
  else if (key == platform::kHkeyCurrentConfig)
    root = u"HKEY_CURRENT_CONFIG";
  else
    return false;
  return true;
}

bool Is(std::u16string_view part, std::u16string_view lower) { return LowerAscii(part) == lower; }

}  // namespace

std::u16string MachineKeyPath(std::u16string_view root, const std::vector<std::u16string>& path, bool view32) {
  std::vector<std::u16string> stored = path;
  const bool software = root == u"HKEY_LOCAL_MACHINE" && !stored.empty() && Is(stored[0], u"software");
  if (view32 && software && stored.size() >= 2 && !Is(stored[1], kWow64Node)) {
    if (!Is(stored[1], u"classes")) {
      stored.insert(stored.begin() + 1, u"Wow6432Node");
    } else if (stored.size() >= 3) {
      for (const std::u16string_view redirected : kRedirectedClasses)
        if (Is(stored[2], redirected)) {
          stored.insert(stored.begin() + 2, u"Wow6432Node");
          break;
        }
    }
  }
  // The classes key is written where an export of Windows shows it.
  std::u16string text(root);
  std::size_t first = 0;
  if (software && stored.size() >= 2 && Is(stored[1], u"classes")) {
    text = u"HKEY_CLASSES_ROOT";
    first = 2;
  }
  for (std::size_t i = first; i < stored.size(); ++i) text += u"\\" + stored[i];
  return text;
}

RecordingRegistry::RecordingRegistry(platform::RegistryPort& inner, Recording& recording)
    : inner_(inner), recording_(recording) {}

platform::Status RecordingRegistry::RegOpenKeyExW(platform::RegistryKey parent, const char16_t* subkey,
                                                  std::uint32_t options, std::uint32_t access,
                                                  platform::RegistryKey& key) {
  const platform::Status status = inner_.RegOpenKeyExW(parent, subkey, options, access, key);
  if (status != platform::kErrorSuccess) return status;
  const std::lock_guard<std::mutex> guard(lock_);
  OpenKey opened;
  if (RootOf(parent, opened.root, opened.path)) {
    opened.view32 = (access & platform::kKeyWow6464Key) == 0;
  } else {
    const auto found = open_.find(parent);
    if (found == open_.end()) return status;  // a key opened past the recording
    opened = found->second;                   // the parent's view
  }
  for (std::u16string& part : Components(subkey)) opened.path.push_back(std::move(part));
  const std::u16string path = MachineKeyPath(opened.root, opened.path, opened.view32);
  const std::u16string index = LowerAscii(path);
  recording_.registry.try_emplace(index, RegistryKey{path, {}});
  open_[key] = std::move(opened);
  recorded_[key] = index;
  return status;
}

platform::Status RecordingRegistry::RegQueryValueExW(platform::RegistryKey key, const char16_t* value_name,
                                                     std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  const platform::Status status = inner_.RegQueryValueExW(key, value_name, type, data, size);
  if (status != platform::kErrorSuccess && status != platform::kErrorMoreData) return status;
  const std::lock_guard<std::mutex> guard(lock_);
  const auto found = recorded_.find(key);
  if (found == recorded_.end()) return status;
  // The whole value, however the caller asked for it; a value that changes in between is read
  // again.
  RegistryValue value;
  value.name = value_name != nullptr ? std::u16string(value_name) : std::u16string();
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::uint32_t needed = 0;
    if (inner_.RegQueryValueExW(key, value_name, &value.type, nullptr, &needed) != platform::kErrorSuccess)
      return status;
    value.data.assign(needed, 0);
    std::uint32_t got = needed;
    const platform::Status again =
        inner_.RegQueryValueExW(key, value_name, &value.type, value.data.empty() ? nullptr : value.data.data(), &got);
    if (again == platform::kErrorMoreData) continue;
    if (again != platform::kErrorSuccess) return status;
    value.data.resize(got);
    recording_.registry[found->second].values[LowerAscii(value.name)] = std::move(value);
    return status;
  }
  return status;
}

platform::Status RecordingRegistry::RegCloseKey(platform::RegistryKey key) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    open_.erase(key);
    recorded_.erase(key);
  }
  return inner_.RegCloseKey(key);
}

}  // namespace vtx::inspect::capture
