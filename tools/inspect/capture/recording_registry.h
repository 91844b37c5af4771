#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/registry_port.h"
#include "recording.h"

namespace vtx::inspect::capture {

// The registry port of the module's code while a capture runs: every call goes to `inner`
// unchanged; every key that opens and every value read from it is noted in the recording, whole
// (a value the caller asked only the size of, or read into too small a buffer, is read again
// in full), under the path the emulated machine gives it.
class RecordingRegistry final : public platform::RegistryPort {
 public:
  RecordingRegistry(platform::RegistryPort& inner, Recording& recording);

  platform::Status RegOpenKeyExW(platform::RegistryKey parent, const char16_t* subkey, std::uint32_t options,
                                 std::uint32_t access, platform::RegistryKey& key) override;
  platform::Status RegQueryValueExW(platform::RegistryKey key, const char16_t* value_name, std::uint32_t* type,
                                    std::uint8_t* data, std::uint32_t* size) override;
  platform::Status RegCloseKey(platform::RegistryKey key) override;

 private:
  struct OpenKey {
    std::u16string root;               // "HKEY_LOCAL_MACHINE", ...
    std::vector<std::u16string> path;  // below the root, as asked
    bool view32 = true;                // the 32-bit view (the default one)
  };

  platform::RegistryPort& inner_;
  Recording& recording_;
  std::mutex lock_;
  std::map<platform::RegistryKey, OpenKey> open_;
  std::map<platform::RegistryKey, std::u16string> recorded_;  // open key: its recording's index
};

// The path under which an emulated 64-bit Windows keeps a key that a 32-bit program opens as
// `path` below `root` in the given view (docs/machine.md, "The two views").
std::u16string MachineKeyPath(std::u16string_view root, const std::vector<std::u16string>& path, bool view32);

}  // namespace vtx::inspect::capture
