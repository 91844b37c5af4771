#pragma once

#include <optional>
#include <string>

namespace vtx::provo {

// The persistent storage key, directly under HKEY_CLASSES_ROOT, read in the 32-bit view.
inline constexpr char16_t kPersistentStorageKey[] = u"VantorPersistentStorage";

struct PersistentGuidValues {
  std::u16string guid;
  // The "GuidCreated" text as stored; nothing when it cannot be read as a string. Its number is
  // the leading-digits conversion of the text.
  std::optional<std::u16string> guid_created;
};

// The installation's persistent GUID: the "GUID" string of the persistent storage key and its
// "GuidCreated" string, as stored (no check of their form). Nothing when "GUID" cannot be read
// as a string or is empty: the installation then has no persistent GUID and a record uses its
// random one.
std::optional<PersistentGuidValues> read_persistent_guid();

}  // namespace vtx::provo
