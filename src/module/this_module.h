#pragma once

#include <memory>

#include <gamification/module.h>

#include "frame/lifetime_object.h"

namespace vtx::gamification::detail {

class ThisModule final : public IModule {
 public:
  std::int32_t GetBaseIfcVersion() const override;
  const void* GetModuleAddress() const override;
  std::int32_t GetIfcVersion() const override;
  std::int32_t GetBuildConfiguration() const override;
  std::int32_t GetModuleIfcVersion() const override;
  std::shared_ptr<event_manager::zorbel::IEventTranslator> CreateZorbelTranslator() override;
  std::shared_ptr<event_manager::google_analytics::IEventTranslator> CreateGaTranslator() override;
};

// The library's one singleton: a shared pointer to ThisModule.
using ModuleObject = lifetime::impl::lifetime_object<std::shared_ptr<ThisModule>>;
extern ModuleObject module_object;

}  // namespace vtx::gamification::detail
