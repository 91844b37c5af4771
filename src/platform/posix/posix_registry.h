#pragma once

#include "platform/registry_port.h"

namespace vtx::platform::posix {

// Linux has no registry: every key is missing.
class PosixRegistry final : public RegistryPort {
 public:
  Status RegOpenKeyExW(RegistryKey, const char16_t*, std::uint32_t, std::uint32_t, RegistryKey&) override {
    return kErrorFileNotFound;
  }
  Status RegQueryValueExW(RegistryKey, const char16_t*, std::uint32_t*, std::uint8_t*, std::uint32_t*) override {
    return kErrorInvalidHandle;
  }
  Status RegCloseKey(RegistryKey) override { return kErrorInvalidHandle; }
};

}  // namespace vtx::platform::posix
