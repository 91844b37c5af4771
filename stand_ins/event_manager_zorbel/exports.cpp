// The library's one export, under its decorated name.

#include <array>
#include <atomic>
#include <cstddef>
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

namespace {

// Callers take the module object on every event and let it go again. Handed out as one pointer,
// its one reference count would be written by every event of every thread; so each thread
// shard gets a handle with a count of its own, each holding the one object.
const std::shared_ptr<IModule>& ModuleHandleOfShard(const std::shared_ptr<IModule>& module, std::size_t shard) {
  static constexpr std::size_t kShards = zorbel_client::detail::ShardedCounter::kShards;
  // Keeps the object while the handle lives; its size keeps each handle's count on a line of
  // its own.
  struct Keeper {
    std::shared_ptr<IModule> module;
    char padding[64];
    void operator()(IModule*) const noexcept {}
  };
  static const auto handles = [&module] {
    std::array<std::shared_ptr<IModule>, kShards> made;
    for (auto& handle : made) handle = std::shared_ptr<IModule>(module.get(), Keeper{module, {}});
    return made;
  }();
  return handles[shard % kShards];
}

}  // namespace

std::shared_ptr<IModule> CreateModule() {
  // One look at the thread's shard serves the count and the handle.
  const std::size_t shard = zorbel_client::detail::ShardedCounter::ShardOfThisThread();
  FactoryCalls().add(1, shard);
  const Variant& variant = CurrentVariant();
  if (variant.factory == Failure::kThrow) throw std::runtime_error(kFactoryErrorMessage);
  if (variant.factory == Failure::kNull) return nullptr;
  static const std::shared_ptr<IModule> module = std::make_shared<ZorbelModule>(variant);
  return ModuleHandleOfShard(module, shard);
}

}  // namespace vtx::event_manager::zorbel::detail

// The type the module takes the export as must be the type it has.
static_assert(std::is_same_v<decltype(&vtx::event_manager::zorbel::detail::CreateModule),
                             vtx::event_manager::zorbel::detail::CreateModuleFunction>);
