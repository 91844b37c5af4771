#include "frame/tracker_registry.h"

#include <cstdlib>

#if !defined(_WIN32)
// The C++ runtime's exit list, keyed by the library that registers (its __dso_handle): run when
// that library is unloaded or the process ends. Plain atexit means the same in an unsanitised
// build, but sanitizer runtimes intercept atexit and drop the library key.
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dso_handle);
extern "C" void* __dso_handle;
#endif

namespace vtx::lifetime::impl {
namespace {

#if defined(_WIN32)
void DestroyLibraryTrackers() { library_trackers.destroy_trackers(); }

// In a DLL, the runtime keeps atexit callbacks on the DLL's own list, run at its detach.
void ScheduleAtLibraryExit(tracker_registry&) { std::atexit(&DestroyLibraryTrackers); }
#else
void DestroyTrackers(void* registry) { static_cast<tracker_registry*>(registry)->destroy_trackers(); }

void ScheduleAtLibraryExit(tracker_registry& registry) { __cxa_atexit(&DestroyTrackers, &registry, &__dso_handle); }
#endif

}  // namespace

constinit tracker_registry library_trackers{&ScheduleAtLibraryExit};

void register_tracker(lifetime_tracker* tracker) { library_trackers.register_tracker(tracker); }

void tracker_registry::register_tracker(lifetime_tracker* tracker) {
  lifetime_tracker* head = tracker_list_.load(std::memory_order_acquire);
  do {
    tracker->next = head;
  } while (!tracker_list_.compare_exchange_weak(head, tracker, std::memory_order_acq_rel, std::memory_order_acquire));

  if (!exit_started_.load(std::memory_order_acquire)) {
    schedule_(*this);
  } else {
    late_registrations_.fetch_add(1, std::memory_order_acq_rel);
  }
}

void tracker_registry::destroy_trackers() {
  exit_started_.store(true, std::memory_order_release);
  lifetime_tracker* tracker = pop_highest();
  while (tracker != nullptr) {
    delete tracker;
    if (late_registrations_.load(std::memory_order_acquire) == 0) break;
    late_registrations_.fetch_sub(1, std::memory_order_acq_rel);
    tracker = pop_highest();
  }
}

lifetime_tracker* tracker_registry::pop_highest() {
  lifetime_tracker* head = tracker_list_.load(std::memory_order_acquire);
  if (head == nullptr) return nullptr;

  // Strictly larger replaces, so among equal priorities the one nearest the head (the most
  // recent) wins.
  lifetime_tracker* chosen = head;
  lifetime_tracker* before_chosen = nullptr;
  for (lifetime_tracker *previous = head, *current = head->next; current != nullptr;
       previous = current, current = current->next) {
    if (current->priority > chosen->priority) {
      chosen = current;
      before_chosen = previous;
    }
  }

  if (before_chosen != nullptr) {
    before_chosen->next = chosen->next;
  } else {
    lifetime_tracker* expected = chosen;
    if (!tracker_list_.compare_exchange_strong(expected, chosen->next, std::memory_order_acq_rel,
                                               std::memory_order_acquire)) {
      // Trackers were pushed meanwhile: the chosen one is no longer the head.
      lifetime_tracker* walker = expected;
      while (walker->next != chosen) walker = walker->next;
      walker->next = chosen->next;
    }
  }
  chosen->next = nullptr;
  return chosen;
}

}  // namespace vtx::lifetime::impl
