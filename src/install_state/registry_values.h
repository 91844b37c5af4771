#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_port.h"

namespace vtx::provo {

// The registry readers of the installation state. `view` is added to the access mask when the
// key is opened: platform::kRegistryDefaultView (0), kKeyWow6464Key, kKeyWow6432Key or
// kRegistry32BitView. Each
// sets the thread's last-error code (platform::GetLastError) to 0 on success or to the failure
// code and answers whether it is 0. Their outputs are untouched on failure.

// The raw bytes and type of one value (a null or empty `value_name`: the key's default value).
// A null `root` or a null or empty `subkey` fails with kErrorInvalidParameter (87); missing keys
// and values fail with the registry's code (2).
bool ReadRegistryValue(platform::RegistryKey root, const char16_t* subkey, const char16_t* value_name,
                       std::vector<std::uint8_t>& data, std::uint32_t& type, std::uint32_t view);

// A REG_SZ or REG_EXPAND_SZ value of an even byte count (else kErrorInvalidData, 13), cut at its
// first NUL; a REG_EXPAND_SZ value has its environment references expanded, and an expansion
// that fails fails with the system's code.
bool ReadRegistryString(platform::RegistryKey root, const char16_t* subkey, const char16_t* value_name,
                        std::u16string& value, std::uint32_t view);

// A REG_DWORD value of exactly 4 bytes under HKEY_LOCAL_MACHINE (else kErrorInvalidData).
bool ReadRegistryDword(const char16_t* subkey, const char16_t* value_name, std::uint32_t& value, std::uint32_t view);

}  // namespace vtx::provo
