#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vtx::event_manager {

// One named value of a host event. `kind` says which member holds the value; the host may use
// kinds of its own, which the translators do not interpret.
struct EventParameter {
  static constexpr std::int32_t kText = 1;
  static constexpr std::int32_t kNumber = 2;

  std::int32_t kind = 0;
  std::u16string text;
  std::int64_t number = 0;

  friend bool operator==(const EventParameter&, const EventParameter&) = default;
};

// An event's parameters by name, in ordinary case-sensitive order.
using EventParameters = std::map<std::u16string, EventParameter>;

}  // namespace vtx::event_manager
