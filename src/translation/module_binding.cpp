#include "translation/module_binding.h"

#include "frame/exceptions.h"
#include "frame/version_check.h"

namespace vtx::gamification::detail {
namespace {

using event_manager::zorbel::IModule;

constexpr char16_t kModuleLoadFailed[] = u"Module load failed.";

}  // namespace

DelayedImport& ZorbelFactoryImport() {
  static DelayedImport import(event_manager::zorbel::kLibraryName, event_manager::zorbel::detail::kCreateModuleSymbol);
  return import;
}

const std::shared_ptr<IModule>& ModuleBinding::Get() {
  State seen = state_.load(std::memory_order_acquire);
  if (seen == kLoaded) return module_;
  Lock(seen);
  // Another thread may have loaded while this one waited.
  if (seen == kLoaded) return module_;
  try {
    Load();
  } catch (...) {
    Unlock(kEmpty);
    throw;
  }
  Unlock(kLoaded);
  return module_;
}

// Takes the lock, or returns with `seen` kLoaded when the module was loaded meanwhile.
void ModuleBinding::Lock(State& seen) {
  for (;;) {
    if (seen == kLoaded) return;
    if (seen == kEmpty) {
      if (state_.compare_exchange_weak(seen, kLoading, std::memory_order_acquire, std::memory_order_acquire)) return;
      continue;
    }
    // Held: say that someone waits, then sleep until the holder lets go.
    if (seen == kLoading &&
        !state_.compare_exchange_weak(seen, kLoadingWithWaiters, std::memory_order_acquire, std::memory_order_acquire))
      continue;
    state_.wait(kLoadingWithWaiters, std::memory_order_acquire);
    seen = state_.load(std::memory_order_acquire);
  }
}

void ModuleBinding::Unlock(State next) {
  if (state_.exchange(next, std::memory_order_release) == kLoadingWithWaiters) state_.notify_all();
}

void ModuleBinding::Load() {
  std::shared_ptr<IModule> made;
  // Whatever goes wrong in there, the library or its factory, the caller learns only that the
  // library could not be had: that is all it can act on.
  try {
    platform::Status status = platform::kErrorSuccess;
    if (auto create = factory_->ResolveAs<event_manager::zorbel::detail::CreateModuleFunction>(status))
      made = create();
  } catch (...) {
    // Reported below as the load failure it is.
  }
  if (!made) throw exceptions::error(platform::kErrorModNotFound, kModuleLoadFailed);
  module_ = std::move(made);
}

const std::shared_ptr<IModule>& ModuleBinding::Open() {
  // A debug library is refused before its versions mean anything.
  ifc::CheckBuildConfiguration(*Get());
  const IModule& module = *Get();
  ifc::CheckIfcVersion<InterfaceBase>(module, InterfaceBase::kBaseIfcVersion, module.GetBaseIfcVersion());
  ifc::CheckIfcVersion<ModuleInterfaceBase>(module, ModuleInterfaceBase::kIfcVersion, module.GetIfcVersion());
  ifc::CheckIfcVersion<IModule>(module, IModule::kModuleIfcVersion, module.GetModuleIfcVersion());
  return module_;
}

}  // namespace vtx::gamification::detail
