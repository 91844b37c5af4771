#include "platform/emulated/emulated_registry.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/emulated/format/registry_export.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

constexpr std::u16string_view kSoftware = u"SOFTWARE";
constexpr std::u16string_view kClasses = u"Classes";
constexpr std::u16string_view kWow6432Node = u"Wow6432Node";

// Rights that would change the registry; the emulated one is read only.
constexpr std::uint32_t kChangingRights =
    0x0002 | 0x0004 | 0x0020 | 0x00010000 | 0x00040000 | 0x00080000 | 0x10000000 | 0x40000000;

bool Is(std::u16string_view name, std::u16string_view expected) {
  return portable::EqualsIgnoringAsciiCase(name, expected);
}

// The subkeys of HKLM\SOFTWARE\Classes that the 32-bit view still finds under
// Classes\Wow6432Node (Windows 7 and later); the rest of Classes is one key for both views.
constexpr std::u16string_view kRedirectedClasses[] = {u"CLSID", u"DirectShow", u"Interface", u"Media Type",
                                                      u"MediaFoundation"};

// The path a 32-bit process reaches under HKEY_LOCAL_MACHINE.
void RedirectTo32BitView(std::vector<std::u16string>& path) {
  if (path.empty() || !Is(path[0], kSoftware)) return;
  if (path.size() >= 2 && Is(path[1], kWow6432Node)) return;
  if (path.size() >= 2 && Is(path[1], kClasses)) {
    if (path.size() < 3) return;
    const bool redirected = std::any_of(std::begin(kRedirectedClasses), std::end(kRedirectedClasses),
                                        [&](std::u16string_view name) { return Is(path[2], name); });
    if (redirected) path.insert(path.begin() + 2, std::u16string(kWow6432Node));
    return;
  }
  path.insert(path.begin() + 1, std::u16string(kWow6432Node));
}

// Names of a subkey path; a trailing separator is allowed, other empty names are not.
bool SplitKeyPath(std::u16string_view path, std::vector<std::u16string>& names) {
  while (!path.empty()) {
    const std::size_t separator = path.find(u'\\');
    const std::u16string_view name = path.substr(0, separator);
    if (name.empty()) return false;
    names.emplace_back(name);
    if (separator == std::u16string_view::npos) break;
    path.remove_prefix(separator + 1);
  }
  return true;
}

// The predefined keys are the roots that exports name.
std::optional<RootLocation> PredefinedLocation(RegistryKey key) {
  struct Predefined {
    RegistryKey key;
    std::u16string_view name;
  };
  static constexpr Predefined kPredefined[] = {
      {kHkeyLocalMachine, u"HKEY_LOCAL_MACHINE"},   {kHkeyClassesRoot, u"HKEY_CLASSES_ROOT"},
      {kHkeyCurrentUser, u"HKEY_CURRENT_USER"},     {kHkeyUsers, u"HKEY_USERS"},
      {kHkeyCurrentConfig, u"HKEY_CURRENT_CONFIG"},
  };
  for (const Predefined& predefined : kPredefined)
    if (predefined.key == key) return RootLocationOfName(predefined.name);
  return std::nullopt;
}

const RegistryKeyNode* Descend(const RegistryKeyNode* node, const std::vector<std::u16string>& names) {
  for (const std::u16string& name : names) {
    if (node == nullptr) return nullptr;
    node = node->FindSubkey(name);
  }
  return node;
}

}  // namespace

EmulatedRegistry::EmulatedRegistry(std::shared_ptr<const RegistryHive> hive, Process process)
    : hive_(std::move(hive)), process_(process) {}

namespace {

std::shared_ptr<const RegistryHive> HiveOfMachine(MachineFileReader& files) {
  auto hive = std::make_shared<RegistryHive>();
  format::AddToHive(format::ReadRegistry(files), *hive);
  return hive;
}

}  // namespace

EmulatedRegistry::EmulatedRegistry(MachineFileReader& files, Process process)
    : EmulatedRegistry(HiveOfMachine(files), process) {}

EmulatedRegistry::~EmulatedRegistry() {
  for (OpenKey* key : open_keys_) delete key;
}

const RegistryKeyNode* EmulatedRegistry::Resolve(RegistryRoot root, std::vector<std::u16string> path,
                                                 bool wow64_32) const {
  if (wow64_32 && root == RegistryRoot::kLocalMachine) RedirectTo32BitView(path);
  return Descend(&hive_->Root(root), path);
}

std::optional<EmulatedRegistry::OpenKey> EmulatedRegistry::Opened(RegistryKey key) const {
  std::lock_guard guard(lock_);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (open_keys_.count(open) == 0) return std::nullopt;
  return *open;
}

Status EmulatedRegistry::RegOpenKeyExW(RegistryKey parent, const char16_t* subkey, std::uint32_t, std::uint32_t access,
                                       RegistryKey& key) {
  if ((access & kKeyWow6464Key) != 0 && (access & kKeyWow6432Key) != 0) return kErrorInvalidParameter;
  if ((access & kChangingRights) != 0) return kErrorAccessDenied;
  std::vector<std::u16string> names;
  if (!SplitKeyPath(portable::NulTerminated(subkey), names)) return kErrorBadPathname;

  OpenKey opened{};
  if (const std::optional<RootLocation> location = PredefinedLocation(parent)) {
    const bool default_view = (access & (kKeyWow6464Key | kKeyWow6432Key)) == 0;
    const bool wow64_32 = (access & kKeyWow6432Key) != 0 || (default_view && process_ == Process::k32Bit);
    opened = {nullptr, location->root, location->prefix, wow64_32};
  } else {
    std::optional<OpenKey> start = Opened(parent);
    if (!start) return kErrorInvalidHandle;
    opened = std::move(*start);
  }
  // The whole path is redirected, not each step: a key below a shared key may be redirected.
  opened.path.insert(opened.path.end(), names.begin(), names.end());
  opened.node = Resolve(opened.root, opened.path, opened.wow64_32);
  if (opened.node == nullptr) return kErrorFileNotFound;

  auto* open = new OpenKey(std::move(opened));
  {
    std::lock_guard guard(lock_);
    open_keys_.insert(open);
  }
  key = reinterpret_cast<RegistryKey>(open);
  return kErrorSuccess;
}

Status EmulatedRegistry::RegQueryValueExW(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                                          std::uint8_t* data, std::uint32_t* size) {
  const RegistryKeyNode* node = nullptr;
  if (const std::optional<RootLocation> location = PredefinedLocation(key)) {
    node = Resolve(location->root, location->prefix, false);
    if (node == nullptr) return kErrorFileNotFound;
  } else {
    const std::optional<OpenKey> open = Opened(key);
    if (!open) return kErrorInvalidHandle;
    node = open->node;
  }
  if (data != nullptr && size == nullptr) return kErrorInvalidParameter;
  const RegistryValue* value = node->FindValue(portable::NulTerminated(value_name));
  if (value == nullptr) return kErrorFileNotFound;

  const auto needed = static_cast<std::uint32_t>(value->data.size());
  if (type != nullptr) *type = value->type;
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return kErrorSuccess;
  }
  const std::uint32_t capacity = *size;
  *size = needed;
  if (capacity < needed) return kErrorMoreData;
  std::copy(value->data.begin(), value->data.end(), data);
  return kErrorSuccess;
}

Status EmulatedRegistry::RegCloseKey(RegistryKey key) {
  if (PredefinedLocation(key)) return kErrorSuccess;
  auto* open = reinterpret_cast<OpenKey*>(key);
  {
    std::lock_guard guard(lock_);
    if (open_keys_.erase(open) == 0) return kErrorInvalidHandle;
  }
  delete open;
  return kErrorSuccess;
}

}  // namespace vtx::platform::emulated
