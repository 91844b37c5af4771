#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include <gamification/exceptions.h>

#include "frame/lifetime_tracker.h"
#include "frame/tracker_registry.h"
#include "platform/backends.h"

namespace vtx::lifetime::impl {

inline constexpr char kObjectDestroyed[] =
    "vtx::lifetime::impl::lifetime_object::get_object_ptr: Object was already destroyed.";
inline constexpr char kObjectNotBuilt[] =
    "vtx::lifetime::impl::lifetime_object::get_object_ptr: Object could not be built.";

// A library singleton: built by the first caller of get_object_ptr, exactly once per load of the
// library, and destroyed by its destroyer when the library detaches.
//
// States: not built -> being built -> ready -> destroyed, never backwards. Concurrent first
// callers wait on a manual-reset event; once ready, a call costs two pointer reads. If the build
// fails, the first caller gets the failure and every later one std::runtime_error
// (kObjectNotBuilt) at once; nobody is left waiting. If the event cannot be created the caller
// gets exceptions::error and the object stays "not built", so a later call may try again.
//
// Constant-initialisable and trivially destructible, so it works before and after static
// construction and destruction of the library.
template <class T>
class lifetime_object {
 public:
  using factory = T (*)();
  static constexpr std::uint32_t kDestroyerPriority = 10000;

  // Destroys the owner's value at detach: closes the start event and drops the value.
  class destroyer final : public lifetime_tracker {
   public:
    explicit destroyer(lifetime_object* owner_object) : lifetime_tracker(kDestroyerPriority), owner(owner_object) {}
    ~destroyer() override {
      if (platform::EventHandle* event = owner->start_event.exchange(nullptr, std::memory_order_acq_rel)) {
        platform::Current().sync->CloseHandle(*event);
        delete event;
      }
      delete owner->object.exchange(nullptr, std::memory_order_acq_rel);
    }

    lifetime_object* owner;
  };

  constexpr lifetime_object(tracker_registry& registry, factory make) : registry_(&registry), make_(make) {}
  lifetime_object(const lifetime_object&) = delete;
  lifetime_object& operator=(const lifetime_object&) = delete;

  T* get_object_ptr() {
    if (ready.load(std::memory_order_acquire) == nullptr) {
      if (failed_.load(std::memory_order_acquire)) throw std::runtime_error(kObjectNotBuilt);
      if (become_builder()) {
        build();
      } else {
        wait_for_builder();
      }
    }
    T* value = object.load(std::memory_order_acquire);
    if (value == nullptr) {
      if (failed_.load(std::memory_order_acquire)) throw std::runtime_error(kObjectNotBuilt);
      throw std::logic_error(kObjectDestroyed);
    }
    return value;
  }

  // Fields as the rest of the library sees them; written only through atomic operations.
  std::atomic<T*> object{nullptr};
  std::atomic<platform::EventHandle*> start_event{nullptr};
  std::atomic<std::atomic<T*>*> ready{nullptr};

 private:
  bool become_builder() {
    if (start_event.load(std::memory_order_acquire) != nullptr) return false;
    platform::SyncPort& sync = *platform::Current().sync;
    platform::EventHandle handle = nullptr;
    const platform::Status status = sync.CreateEventW(true, false, handle);
    if (status != platform::kErrorSuccess)
      throw exceptions::error(static_cast<std::int32_t>(status), "Unable to create the start event (%u).",
                              static_cast<unsigned>(status));
    auto* cell = new platform::EventHandle(handle);
    platform::EventHandle* expected = nullptr;
    if (!start_event.compare_exchange_strong(expected, cell, std::memory_order_acq_rel, std::memory_order_acquire)) {
      sync.CloseHandle(handle);
      delete cell;
      return false;
    }
    return true;
  }

  void build() {
    T* cell = nullptr;
    try {
      // The destroyer comes first, so that even a failed build closes the event at detach.
      registry_->register_tracker(new destroyer(this));
      cell = new T(make_());
    } catch (...) {
      failed_.store(true, std::memory_order_release);
      signal_start();
      throw;
    }
    delete object.exchange(cell, std::memory_order_acq_rel);
    signal_start();
    ready.store(&object, std::memory_order_release);
  }

  void signal_start() {
    if (platform::EventHandle* event = start_event.load(std::memory_order_acquire))
      platform::Current().sync->SetEvent(*event);
  }

  void wait_for_builder() {
    if (platform::EventHandle* event = start_event.load(std::memory_order_acquire))
      platform::Current().sync->WaitForSingleObject(*event, platform::kInfinite);
  }

  tracker_registry* registry_;
  factory make_;
  std::atomic<bool> failed_{false};
};

}  // namespace vtx::lifetime::impl
