#pragma once

#include <cstdint>

// The ids of the product's events (group 1, subgroup 1) that the translators know. Both
// translators take them from here; the analytics names are in ga_event_names.cpp, the telemetry
// paths in zorbel_translator.cpp, and the README lists both.
namespace vtx::gamification::product_events {

inline constexpr std::int32_t kScanScheduled = 4;
inline constexpr std::int32_t kDatashredderExec = 7;
inline constexpr std::int32_t kClientUpdate = 13;
inline constexpr std::int32_t kInstallTrigger = 14;
inline constexpr std::int32_t kRemove = 15;
// Only the telemetry translator knows this event; it has no analytics name and gives no hit.
inline constexpr std::int32_t kTelemetryOnly = 19;

}  // namespace vtx::gamification::product_events
