#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "translation/product_event_ids.h"

namespace vtx::event_manager::google_analytics {

// The ids of the product events that become analytics hits, with the name each hit sends as its
// event action ("ea"): 4 ScanScheduled, 7 DatashredderExec, 13 ClientUpdate, 14 InstallTrigger,
// 15 Remove. One table for the process, shared by every translator: built by the first call, once
// even when the first calls of several threads race, and only read after that; it lives until
// the module is unloaded.
const std::map<std::int32_t, std::string>& EventNames();

// The id of the client update, the one event whose hit carries update parameters.
inline constexpr std::int32_t kClientUpdateId = gamification::product_events::kClientUpdate;

}  // namespace vtx::event_manager::google_analytics
