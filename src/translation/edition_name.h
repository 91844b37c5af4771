#pragma once

#include <cstdint>
#include <string>

namespace vtx::event_manager::google_analytics {

// The short name of an installation's edition code, sent as the hit's application name; the
// empty text for a code that is not one of the product's editions (-1 when it is unknown).
std::string EditionShortName(std::int32_t edition);

}  // namespace vtx::event_manager::google_analytics
