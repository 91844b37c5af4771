#pragma once

#include <cstdint>

namespace vtx::event_manager {

// What a host event is: its group, its subgroup within the group, and its id within those.
struct EventKind {
  std::int32_t group = 0;
  std::int32_t subgroup = 0;
  std::int32_t id = 0;

  friend bool operator==(const EventKind&, const EventKind&) = default;
};

// The only group and subgroup the translators act on: the product's own events.
inline constexpr std::int32_t kProductEventGroup = 1;
inline constexpr std::int32_t kProductEventSubgroup = 1;

}  // namespace vtx::event_manager
