#pragma once

#include <string>

namespace vtx::event_manager::google_analytics {

// The user language of an analytics hit, language and country of the product's engine language
// joined by "-" (en-US, fr-FR). The engine language is the locale id that the product's settings
// library answers for "vantorcfg://vantor5/Languages/Engine", 1033 (en-US) when it answers none or
// the library is missing. A locale the system does not know gives the empty text; one whose
// language alone is unknown gives the country alone, one whose country alone is unknown the
// language and "-". Computed afresh on every call.
std::string MakeLanguageTag();

}  // namespace vtx::event_manager::google_analytics
