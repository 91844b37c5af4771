#pragma once

#include "platform/registry_port.h"

namespace vtx::platform::win32 {

class Win32Registry final : public RegistryPort {
 public:
  Status RegOpenKeyExW(RegistryKey parent, const char16_t* subkey, std::uint32_t options, std::uint32_t access,
                       RegistryKey& key) override;
  Status RegQueryValueExW(RegistryKey key, const char16_t* value_name, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size) override;
  Status RegCloseKey(RegistryKey key) override;
};

}  // namespace vtx::platform::win32
