#include "install_state/persistent_guid.h"

#include "install_state/registry_values.h"

namespace vtx::provo {
namespace {

constexpr char16_t kGuidValue[] = u"GUID";
constexpr char16_t kGuidCreatedValue[] = u"GuidCreated";

}  // namespace

std::optional<PersistentGuidValues> read_persistent_guid() {
  PersistentGuidValues values;
  if (!ReadRegistryString(platform::kHkeyClassesRoot, kPersistentStorageKey, kGuidValue, values.guid,
                          platform::kKeyWow6432Key) ||
      values.guid.empty())
    return std::nullopt;
  std::u16string created;
  if (ReadRegistryString(platform::kHkeyClassesRoot, kPersistentStorageKey, kGuidCreatedValue, created,
                         platform::kKeyWow6432Key))
    values.guid_created = std::move(created);
  return values;
}

}  // namespace vtx::provo
