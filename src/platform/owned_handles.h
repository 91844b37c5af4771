#pragma once

#include "platform/backends.h"
#include "platform/unique_resource.h"

namespace vtx::platform {

// Handles the ports give out, each closed through the port of the current backends that made
// it.

struct RegistryKeyTraits {
  using handle_type = RegistryKey;
  static handle_type invalid() noexcept { return kNoRegistryKey; }
  static void close(handle_type key) noexcept { Current().registry->RegCloseKey(key); }
};
using OwnedRegistryKey = unique_resource<RegistryKeyTraits>;

// Process and thread handles alike; a process handle is never INVALID_HANDLE_VALUE.
struct ProcessHandleTraits {
  using handle_type = void*;
  static handle_type invalid() noexcept { return nullptr; }
  static void close(handle_type handle) noexcept { Current().processes->CloseHandle(handle); }
};
using OwnedProcessHandle = unique_resource<ProcessHandleTraits>;

struct CryptProviderTraits {
  using handle_type = CryptProvider;
  static handle_type invalid() noexcept { return 0; }
  static void close(handle_type provider) noexcept { Current().system_info->CryptReleaseContext(provider); }
};
using OwnedCryptProvider = unique_resource<CryptProviderTraits>;

}  // namespace vtx::platform
