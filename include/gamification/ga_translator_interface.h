#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gamification/interface_base.h>
#include <gamification/event.h>

namespace vtx::event_manager::google_analytics {

// The analytics translator as the host calls it. The declaration order is the slot order shared
// with the host. Slots 4 to 7 are the host's batching and delivery hooks; a translator that
// sends nothing itself answers false and ignores the notifications.
class IEventTranslator : public InterfaceBase {
 public:
  static constexpr std::int32_t kIfcVersion = 6;

  virtual std::int32_t GetIfcVersion() const = 0;  // slot 3
  // Whether the translator takes a host option; `name` and `value` as the host's settings hold them.
  virtual bool SetOption(const std::u16string& name, const std::u16string& value) = 0;  // slot 4
  // Whether the translator keeps the event to send it later with others, instead of now.
  virtual bool Accumulate(const std::shared_ptr<IEvent>& event) = 0;  // slot 5
  // The host sent `hit`, or failed to with `status` (a Win32 error code).
  virtual void OnHitSent(const std::string& hit) = 0;                         // slot 6
  virtual void OnHitFailed(const std::string& hit, std::int32_t status) = 0;  // slot 7
  // The hit text for the event, sent to the analytics property `tracking_id`; empty when the
  // event is not translated.
  virtual std::string Translate(const std::shared_ptr<IEvent>& event, const std::string& tracking_id) = 0;  // slot 8
};

}  // namespace vtx::event_manager::google_analytics
