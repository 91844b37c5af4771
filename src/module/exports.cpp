#include <gamification/exports.h>

#include "module/this_module.h"

namespace vtx::gamification::detail {

std::shared_ptr<IModule> CreateModule() { return *module_object.get_object_ptr(); }

}  // namespace vtx::gamification::detail

vtx::gamification::IModule* CreateGamificationModuleRaw() {
  return vtx::gamification::detail::module_object.get_object_ptr()->get();
}
