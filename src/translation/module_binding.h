#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "frame/delayed_import.h"
#include "sibling/zorbel_module.h"

namespace vtx::gamification::detail {

// The process-wide delayed import of the telemetry library's factory.
DelayedImport& ZorbelFactoryImport();

// This library's hold on the telemetry library's module object. The library is loaded when it is
// first needed, so that this library loads and answers untranslatable events without it. A
// binding is meant for one use: the telemetry translator makes a fresh one for every event, and
// so asks the factory for the module object every time.
class ModuleBinding {
 public:
  // Empty until the first Get.
  explicit ModuleBinding(DelayedImport& factory = ZorbelFactoryImport()) : factory_(&factory) {}
  ModuleBinding(const ModuleBinding&) = delete;
  ModuleBinding& operator=(const ModuleBinding&) = delete;

  // The module object, loaded on the first call (once, however many threads ask). Every failure
  // to load it (library or factory missing, the factory throwing or answering nothing) throws
  // exceptions::error 126 "Module load failed."; the binding stays empty, and a later call tries
  // again.
  const std::shared_ptr<event_manager::zorbel::IModule>& Get();

  // Get, then refuses a debug build of the library and then interface versions other than the
  // ones this library was built against, with WrongIfcVersion.
  const std::shared_ptr<event_manager::zorbel::IModule>& Open();

 private:
  void Load();

  // The load's lock and whether module_ is set, in one word: a binding lives for one event, so
  // making it, taking the lock uncontended and letting it go must cost no more than one atomic
  // exchange each. Threads that find the lock taken wait on the word.
  enum State : std::uint8_t { kEmpty, kLoading, kLoadingWithWaiters, kLoaded };
  void Lock(State& seen);
  void Unlock(State next);

  DelayedImport* factory_;
  std::shared_ptr<event_manager::zorbel::IModule> module_;
  std::atomic<State> state_{kEmpty};
};

}  // namespace vtx::gamification::detail
