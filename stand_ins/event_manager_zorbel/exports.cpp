// The library's one export, under its decorated name.

#include <memory>
#include <stdexcept>

#include "sibling/zorbel_module.h"
#include "zorbel_module.h"

#if defined(_WIN32)
#if defined(EVENT_MANAGER_ZORBEL_BUILDING_DLL)
#define EVENT_MANAGER_ZORBEL_EXPORT __declspec(dllexport)
#else
#define EVENT_MANAGER_ZORBEL_EXPORT
#endif
#else
#define EVENT_MANAGER_ZORBEL_EXPORT __attribute__((visibility("default")))
#endif

namespace vtx::event_manager::zorbel::detail {

EVENT_MANAGER_ZORBEL_EXPORT std::shared_ptr<IModule> CreateModule();

std::shared_ptr<IModule> CreateModule() {
  FactoryCalls().fetch_add(1, std::memory_order_relaxed);
  const Variant& variant = CurrentVariant();
  if (variant.factory == Failure::kThrow) throw std::runtime_error(kFactoryErrorMessage);
  if (variant.factory == Failure::kNull) return nullptr;
  static const std::shared_ptr<IModule> module = std::make_shared<ZorbelModule>(variant);
  return module;
}

}  // namespace vtx::event_manager::zorbel::detail

// The type the module takes the export as must be the type it has.
static_assert(std::is_same_v<decltype(&vtx::event_manager::zorbel::detail::CreateModule),
                             vtx::event_manager::zorbel::detail::CreateModuleFunction>);
