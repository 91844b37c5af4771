#include "install_state/registry_values.h"

#include <algorithm>

#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/owned_handles.h"

namespace vtx::provo {
namespace {

using platform::Status;

constexpr std::uint32_t kDwordSize = 4;
// Expansions start with room for a path, so that the usual value needs one call.
constexpr std::size_t kFirstExpansionSize = platform::kMaxPath;

Status QueryRegistryValue(platform::RegistryKey root, const char16_t* subkey, const char16_t* value_name,
                          std::uint32_t view, std::vector<std::uint8_t>& data, std::uint32_t& type) {
  if (root == platform::kNoRegistryKey || subkey == nullptr || subkey[0] == 0) return platform::kErrorInvalidParameter;
  platform::RegistryPort& registry = *platform::Current().registry;
  platform::RegistryKey opened = platform::kNoRegistryKey;
  Status status = registry.RegOpenKeyExW(root, subkey, 0, platform::kKeyQueryValue | view, opened);
  if (status != platform::kErrorSuccess) return status;
  const platform::OwnedRegistryKey key(opened);

  // The first call on an empty buffer asks for the size; the value may grow between calls, so
  // the buffer follows what each call reports until one call fits.
  std::vector<std::uint8_t> buffer;
  for (;;) {
    auto size = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t found_type = platform::kRegNone;
    status =
        registry.RegQueryValueExW(key.get(), value_name, &found_type, buffer.empty() ? nullptr : buffer.data(), &size);
    const bool asked_size = status == platform::kErrorSuccess && buffer.empty() && size != 0;
    if (status == platform::kErrorMoreData || asked_size) {
      buffer.resize(size);
      continue;
    }
    if (status != platform::kErrorSuccess) return status;
    buffer.resize(std::min<std::size_t>(size, buffer.size()));
    data = std::move(buffer);
    type = found_type;
    return platform::kErrorSuccess;
  }
}

Status ExpandEnvironment(const std::u16string& text, std::u16string& expanded) {
  platform::ShellPort& shell = *platform::Current().shell;
  std::u16string buffer(std::max(text.size() + 1, kFirstExpansionSize), u'\0');
  for (;;) {
    std::uint32_t length = 0;
    const Status status =
        shell.ExpandEnvironmentStringsW(text.c_str(), buffer.data(), static_cast<std::uint32_t>(buffer.size()), length);
    if (status != platform::kErrorSuccess) return status;
    if (length == 0) return platform::kErrorInvalidFunction;
    if (length <= buffer.size()) {
      expanded.assign(buffer.data(), length - 1);
      return platform::kErrorSuccess;
    }
    buffer.assign(length, u'\0');
  }
}

Status DecodeString(const std::vector<std::uint8_t>& data, std::uint32_t type, std::u16string& text) {
  if ((type != platform::kRegSz && type != platform::kRegExpandSz) || data.size() % 2 != 0)
    return platform::kErrorInvalidData;
  std::u16string units;
  units.reserve(data.size() / 2);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  if (type == platform::kRegExpandSz) return ExpandEnvironment(units, text);
  text = std::move(units);
  return platform::kErrorSuccess;
}

bool Report(Status status) {
  platform::SetLastError(status);
  return status == platform::kErrorSuccess;
}

}  // namespace

bool ReadRegistryValue(platform::RegistryKey root, const char16_t* subkey, const char16_t* value_name,
                       std::vector<std::uint8_t>& data, std::uint32_t& type, std::uint32_t view) {
  std::vector<std::uint8_t> found;
  std::uint32_t found_type = platform::kRegNone;
  const Status status = QueryRegistryValue(root, subkey, value_name, view, found, found_type);
  if (status == platform::kErrorSuccess) {
    data = std::move(found);
    type = found_type;
  }
  return Report(status);
}

bool ReadRegistryString(platform::RegistryKey root, const char16_t* subkey, const char16_t* value_name,
                        std::u16string& value, std::uint32_t view) {
  std::vector<std::uint8_t> data;
  std::uint32_t type = platform::kRegNone;
  std::u16string text;
  Status status = QueryRegistryValue(root, subkey, value_name, view, data, type);
  if (status == platform::kErrorSuccess) status = DecodeString(data, type, text);
  if (status == platform::kErrorSuccess) value = std::move(text);
  return Report(status);
}

bool ReadRegistryDword(const char16_t* subkey, const char16_t* value_name, std::uint32_t& value, std::uint32_t view) {
  std::vector<std::uint8_t> data;
  std::uint32_t type = platform::kRegNone;
  Status status = QueryRegistryValue(platform::kHkeyLocalMachine, subkey, value_name, view, data, type);
  if (status == platform::kErrorSuccess && (type != platform::kRegDword || data.size() != kDwordSize))
    status = platform::kErrorInvalidData;
  if (status == platform::kErrorSuccess)
    value = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
            static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  return Report(status);
}

}  // namespace vtx::provo
