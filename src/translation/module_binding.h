#pragma once

#include <atomic>
#include <memory>

#include <boost/thread/mutex.hpp>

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
  const std::shared_ptr<event_manager::zorbel::IModule>& Get() {
    if (loaded_.load(std::memory_order_acquire) == nullptr) LoadUnderLock();
    return module_;
  }

  // Get, then refuses a debug build of the library and then interface versions other than the
  // ones this library was built against, with WrongIfcVersion.
  const std::shared_ptr<event_manager::zorbel::IModule>& Open();

 private:
  // The second test and the load, under the lock.
  void LoadUnderLock();
  void Load();

  DelayedImport* factory_;
  std::shared_ptr<event_manager::zorbel::IModule> module_;
  // Set once module_ holds the object; lets Get skip the lock.
  std::atomic<const event_manager::zorbel::IModule*> loaded_{nullptr};
  boost::mutex lock_;
};

}  // namespace vtx::gamification::detail
