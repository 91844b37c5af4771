#include "platform/win32/win32_registry.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vtx::platform::win32 {
namespace {

HKEY AsHkey(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

Status Win32Registry::RegOpenKeyExW(RegistryKey parent, const char16_t* subkey, std::uint32_t options,
                                    std::uint32_t access, RegistryKey& key) {
  HKEY opened = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(AsHkey(parent), AsWide(subkey), options, access, &opened);
  if (status != ERROR_SUCCESS) return static_cast<Status>(status);
  key = reinterpret_cast<RegistryKey>(opened);
  return kErrorSuccess;
}

Status Win32Registry::RegQueryValueExW(RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                                       std::uint8_t* data, std::uint32_t* size) {
  static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
  return static_cast<Status>(::RegQueryValueExW(AsHkey(key), AsWide(value_name), nullptr,
                                                reinterpret_cast<DWORD*>(type), data, reinterpret_cast<DWORD*>(size)));
}

Status Win32Registry::RegCloseKey(RegistryKey key) { return static_cast<Status>(::RegCloseKey(AsHkey(key))); }

}  // namespace vtx::platform::win32
