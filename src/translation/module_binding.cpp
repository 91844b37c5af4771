#include "translation/module_binding.h"

#include <mutex>

#include <gamification/exceptions.h>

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

void ModuleBinding::LoadUnderLock() {
  const std::lock_guard guard(lock_);
  if (loaded_.load(std::memory_order_relaxed) == nullptr) Load();
}

void ModuleBinding::Load() {
  std::shared_ptr<IModule> made;
  // Whatever goes wrong in there, the library or its factory, the caller learns only that the
  // library could not be had: that is all it can act on.
  try {
    platform::Status status = platform::kErrorSuccess;
    if (auto create = factory_->ResolveAs<event_manager::zorbel::detail::CreateModuleFunction>(status)) made = create();
  } catch (...) {
    // Reported below as the load failure it is.
  }
  if (!made) throw exceptions::error(platform::kErrorModNotFound, exceptions::as_is, kModuleLoadFailed);
  module_ = std::move(made);
  loaded_.store(module_.get(), std::memory_order_release);
}

const std::shared_ptr<IModule>& ModuleBinding::Open() {
  // A debug library is refused before its versions mean anything.
  ifc::CheckBuildConfiguration(*Get());
  const IModule& module = *Get();  // answers at once: the first call loaded or threw
  ifc::CheckIfcVersion<InterfaceBase>(module, InterfaceBase::kBaseIfcVersion, module.GetBaseIfcVersion());
  ifc::CheckIfcVersion<ModuleInterfaceBase>(module, ModuleInterfaceBase::kIfcVersion, module.GetIfcVersion());
  ifc::CheckIfcVersion<IModule>(module, IModule::kModuleIfcVersion, module.GetModuleIfcVersion());
  return module_;
}

}  // namespace vtx::gamification::detail
