#include "running_version_source.h"

#include "install_state/registry_values.h"
#include "install_state/running_version.h"
#include "platform/registry_port.h"

namespace vtx::inspect {

const char* RunningVersionSource(std::uint32_t number) {
  if (number != provo::kUnreadableVersion) return "registry";
  // The module answers the same number for a value of 0xFFFFFFFF as for none; only the value
  // itself tells them apart.
  std::uint32_t value = 0;
  if (provo::ReadRegistryDword(provo::kVolatileKey, provo::kRunningVersionValue, value, platform::kKeyWow6432Key) &&
      value == provo::kUnreadableVersion)
    return "registry_unreadable_number";
  return "unreadable";
}

}  // namespace vtx::inspect
