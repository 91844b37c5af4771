#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx::settings::stand_in {

// The store's file name inside the machine folder.
inline constexpr char kStoreFileName[] = "settings.txt";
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
// missing.
std::optional<std::string> ReadStore();

}  // namespace vtx::settings::stand_in
