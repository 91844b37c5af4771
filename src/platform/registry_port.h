#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// An open registry key, as the system names it (an HKEY). The predefined roots are the values
// Windows gives them, sign-extended to the width of a pointer as Windows does.
using RegistryKey = std::uintptr_t;

inline constexpr RegistryKey kNoRegistryKey = 0;

constexpr RegistryKey PredefinedRegistryKey(std::uint32_t value) {
  return static_cast<RegistryKey>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}
inline constexpr RegistryKey kHkeyClassesRoot = PredefinedRegistryKey(0x80000000u);
inline constexpr RegistryKey kHkeyCurrentUser = PredefinedRegistryKey(0x80000001u);
inline constexpr RegistryKey kHkeyLocalMachine = PredefinedRegistryKey(0x80000002u);
inline constexpr RegistryKey kHkeyUsers = PredefinedRegistryKey(0x80000003u);
inline constexpr RegistryKey kHkeyCurrentConfig = PredefinedRegistryKey(0x80000005u);

// Access rights and the two view flags. A process sees the view of its own width by default (a
// 32-bit process on 64-bit Windows the 32-bit one); kKeyWow6464Key and kKeyWow6432Key choose a
// view explicitly.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWow6464Key = 0x0100;
inline constexpr std::uint32_t kKeyWow6432Key = 0x0200;
inline constexpr std::uint32_t kRegistryDefaultView = 0;

// The 32-bit view, where the 32-bit product writes its keys. The 32-bit module opens it as its
// default view, with no flag (the form every Windows it serves accepts); a 64-bit build of the
// same code has to name it.
inline constexpr std::uint32_t kRegistry32BitView = sizeof(void*) == 4 ? kRegistryDefaultView : kKeyWow6432Key;

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// The registry, read only, in the terms of the Windows calls of the same names.
class RegistryPort {
 public:
  virtual ~RegistryPort() = default;

  // Opens `subkey` (null or empty: `parent` itself) below `parent`, a predefined root or a key
  // this port opened. `access` carries the rights and a view flag. `key` is untouched on
  // failure.
  virtual Status RegOpenKeyExW(RegistryKey parent, const char16_t* subkey, std::uint32_t options, std::uint32_t access,
                               RegistryKey& key) = 0;

  // One value of an open key (null or empty name: the key's default value), as RegQueryValueExW
  // answers it: `type` and `size` may be null; with a null `data` and a non-null `size` the call
  // reports the size in bytes and succeeds; with a `data` buffer of `*size` bytes that is too
  // small it reports the size needed and kErrorMoreData.
  virtual Status RegQueryValueExW(RegistryKey key, const char16_t* value_name, std::uint32_t* type, std::uint8_t* data,
                                  std::uint32_t* size) = 0;

  virtual Status RegCloseKey(RegistryKey key) = 0;
};

}  // namespace vtx::platform
