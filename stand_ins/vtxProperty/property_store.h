#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/emulated/machine_settings.h"

namespace vtx::settings::stand_in {

// The store's file name inside the machine folder.
inline constexpr const char* kStoreFileName = platform::emulated::kSettingsStoreFileName;
// The environment setting that names the machine folder, shared with the host's --machine.
inline constexpr char kMachineSetting[] = "GAMIFICATION_MACHINE";

// What the store says about one property.
enum class Lookup { kFound, kStoreMissing, kPropertyMissing, kInvalid };

struct PropertyValue {
  Lookup lookup = Lookup::kStoreMissing;
  std::int32_t value = 0;
};

// Finds `name` (UTF-8) in the text of a store: lines "name = integer", UTF-8; blanks and tabs
// around name and value are dropped; lines starting with "#" or without "=" are ignored; the
// last line of a name wins. The integer is decimal with an optional sign and must fit in 32
// bits, or the property is kInvalid.
PropertyValue FindProperty(std::string_view store_text, std::string_view name);

// The store's text, read from the machine folder; nothing when the setting or the file is
// missing. What it answers is current: a file changed, replaced or removed since the last call
// is seen. On Linux each thread keeps the text it read last and reads the file again only when
// its status says the text may differ. The answer views `buffer` or that kept text and stays
// valid until this thread's next call.
std::optional<std::string_view> ReadStore(std::string& buffer);

}  // namespace vtx::settings::stand_in
