#pragma once

#include <atomic>
#include <cstdint>

#include "frame/lifetime_tracker.h"

namespace vtx::lifetime::impl {

// The trackers of one library and their destruction at detach.
//
// Every tracker registered before exit processing adds one exit callback (through the
// scheduler); each callback run destroys the tracker of the highest priority, the most recently
// registered among equals, and then one more for every tracker registered while exit processing
// was already under way. The list is lock-free: pushes and the head's unlinking use
// compare-exchange.
class tracker_registry {
 public:
  // Adds one run of destroy_trackers of this registry to the exit list of the library.
  using exit_scheduler = void (*)(tracker_registry& registry);

  explicit constexpr tracker_registry(exit_scheduler schedule) : schedule_(schedule) {}
  tracker_registry(const tracker_registry&) = delete;
  tracker_registry& operator=(const tracker_registry&) = delete;

  // Takes ownership of `tracker` (allocated with new).
  void register_tracker(lifetime_tracker* tracker);

  // One exit callback's run.
  void destroy_trackers();

  // Unlinks and answers the tracker to destroy next, or null when there is none.
  lifetime_tracker* pop_highest();

  [[nodiscard]] bool exit_started() const { return exit_started_.load(std::memory_order_acquire); }
  [[nodiscard]] std::int32_t late_registrations() const { return late_registrations_.load(std::memory_order_acquire); }

 private:
  std::atomic<lifetime_tracker*> tracker_list_{nullptr};
  std::atomic<bool> exit_started_{false};
  std::atomic<std::int32_t> late_registrations_{0};
  exit_scheduler schedule_;
};

// The registry of this library, whose callbacks are on the runtime's at-exit list of this
// library: they run when the library is unloaded or the process ends.
extern tracker_registry library_trackers;

void register_tracker(lifetime_tracker* tracker);

}  // namespace vtx::lifetime::impl
