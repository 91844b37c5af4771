#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vtx::event_manager::google_analytics {

// The user language of an analytics hit, language and country of the product's engine language
// joined by "-" (en-US, fr-FR). The engine language is the locale id that the product's settings
// library answers for "vantorcfg://vantor5/Languages/Engine", 1033 (en-US) when it answers none or
// the library is missing. A locale the system does not know gives the empty text; one whose
// language alone is unknown gives the country alone, one whose country alone is unknown the
// language and "-". Computed afresh on every call.
std::string MakeLanguageTag();

// How one MakeLanguageTag came about, for support tools.
struct LanguageTagTrace {
  bool library_loaded = false;          // the settings library and its GetProperty were found
  std::uint32_t load_status = 0;        // why not, when not
  std::uint32_t property_status = 0;    // GetProperty's answer (0: the property was read)
  std::int32_t locale_id = 0;           // the engine language used
  std::optional<std::string> language;  // the locale's language name, when the system has one
  std::optional<std::string> country;   // its country name, likewise
  std::string tag;                      // what MakeLanguageTag answers
};
LanguageTagTrace TraceLanguageTag();

}  // namespace vtx::event_manager::google_analytics
