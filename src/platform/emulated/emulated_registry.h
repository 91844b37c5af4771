#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/emulated/machine_file.h"
#include "platform/emulated/registry_hive.h"
#include "platform/registry_port.h"

namespace vtx::platform::emulated {

// The registry of an emulated 64-bit Windows (7 or later) as a process of the given width sees
// it: read only, and with the 32-bit view (kKeyWow6432Key, or the default view of a 32-bit
// process) redirected under Wow6432Node:
//   HKLM\SOFTWARE\X (any X but Classes)  to  HKLM\SOFTWARE\Wow6432Node\X
//   HKLM\SOFTWARE\Classes\X  shared (as written), except for X one of CLSID, DirectShow,
//     Interface, Media Type, MediaFoundation:  to  HKLM\SOFTWARE\Classes\Wow6432Node\X
// A path that already names Wow6432Node there is not redirected again; kKeyWow6464Key, or the
// default view of a 64-bit process, reads every path as written. HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes. A key
// opened below an open key keeps that key's view, and its whole path is redirected. Asking for a right to change
// anything is refused (5).
class EmulatedRegistry final : public RegistryPort {
 public:
  // The width of the process the registry serves, which decides its default view.
  enum class Process { k32Bit, k64Bit };
  static constexpr Process kThisProcess = sizeof(void*) == 4 ? Process::k32Bit : Process::k64Bit;

  explicit EmulatedRegistry(std::shared_ptr<const RegistryHive> hive, Process process = kThisProcess);
  // The registry of the machine's exports (format/registry_export.h); a malformed one throws
  // MachineError.
  explicit EmulatedRegistry(MachineFileReader& files, Process process = kThisProcess);
  ~EmulatedRegistry() override;

  Status RegOpenKeyExW(RegistryKey parent, const char16_t* subkey, std::uint32_t options, std::uint32_t access,
                       RegistryKey& key) override;
  Status RegQueryValueExW(RegistryKey key, const char16_t* value_name, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size) override;
  Status RegCloseKey(RegistryKey key) override;

 private:
  struct OpenKey {
    const RegistryKeyNode* node;
    RegistryRoot root;
    std::vector<std::u16string> path;  // below the root, as asked (before redirection)
    bool wow64_32;
  };

  const RegistryKeyNode* Resolve(RegistryRoot root, std::vector<std::u16string> path, bool wow64_32) const;
  std::optional<OpenKey> Opened(RegistryKey key) const;

  std::shared_ptr<const RegistryHive> hive_;
  Process process_;
  mutable std::mutex lock_;
  std::set<OpenKey*> open_keys_;
};

}  // namespace vtx::platform::emulated
