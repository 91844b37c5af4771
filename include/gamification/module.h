#pragma once

#include <cstdint>
#include <memory>

#include <gamification/interface_base.h>
#include <gamification/ga_translator_interface.h>
#include <gamification/zorbel_translator_interface.h>

namespace vtx::gamification {

// The module object the host gets from the factories; its only entry into the features.
class IModule : public ModuleInterfaceBase {
 public:
  static constexpr std::int32_t kModuleIfcVersion = 1;

  virtual std::int32_t GetModuleIfcVersion() const = 0;
  // Each call makes a new, independent translator owned by the caller.
  virtual std::shared_ptr<event_manager::zorbel::IEventTranslator> CreateZorbelTranslator() = 0;
  virtual std::shared_ptr<event_manager::google_analytics::IEventTranslator> CreateGaTranslator() = 0;
};

}  // namespace vtx::gamification
