// The library's one export, under its decorated name.

#include <memory>
#include <stdexcept>

#include "sibling/zorbel_module.h"
#include "module_object.h"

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

namespace {

// The one module object, for the life of the library: a host's code runs from this library
// while it holds the object, so a reference count would keep nothing alive that the loaded
// library does not. It sits on cache lines of its own, which every event's version checks read
// from every thread.
ZorbelModule& TheModule(const Variant& variant) {
  static ZorbelModule module(variant);
  return module;
}

}  // namespace

std::shared_ptr<IModule> CreateModule() {
  FactoryCalls().add(1);
  const Variant& variant = CurrentVariant();
  if (variant.factory == Failure::kThrow) throw std::runtime_error(kFactoryErrorMessage);
  if (variant.factory == Failure::kNull) return nullptr;
  // Callers take the module object on every event and let it go again. Handed out with a
  // count, that one count would be written by every event of every thread; handed out without
  // one (an empty owner), taking and dropping it writes nothing.
  return std::shared_ptr<IModule>(std::shared_ptr<void>(), &TheModule(variant));
}

}  // namespace vtx::event_manager::zorbel::detail

// The type the module takes the export as must be the type it has.
static_assert(std::is_same_v<decltype(&vtx::event_manager::zorbel::detail::CreateModule),
                             vtx::event_manager::zorbel::detail::CreateModuleFunction>);
