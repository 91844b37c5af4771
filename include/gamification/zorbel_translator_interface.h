#pragma once

#include <cstdint>
#include <memory>

#include <gamification/interface_base.h>
#include <gamification/event.h>
#include <gamification/translation_result.h>

namespace vtx::event_manager::zorbel {

// The telemetry translator as the host calls it. The declaration order is the slot order shared
// with the host.
class IEventTranslator : public InterfaceBase {
 public:
  static constexpr std::int32_t kIfcVersion = 2;

  virtual std::int32_t GetIfcVersion() const = 0;  // slot 3
  // The telemetry event for a host event, or kNotTranslated for an event it does not know.
  virtual TranslationResult Translate(const std::shared_ptr<IEvent>& event) = 0;  // slot 4
};

}  // namespace vtx::event_manager::zorbel
