#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gamification/event_parameter.h>
#include <gamification/ga_translator_interface.h>

#include "install_state/setup_info.h"
#include "translation/hit_parameters.h"

namespace vtx::event_manager::google_analytics {

// The error of a translator whose setup information could not be collected.
inline constexpr char16_t kSetupInfoFailedMessage[] = u"Getting of Setup Info failed.";

// The analytics translator: turns the product events of EventNames into Measurement Protocol hits
// describing the installation. It collects the setup information once, when it is built, and
// never changes after that, so any number of threads may translate on it at once.
class GaTranslator final : public IEventTranslator {
 public:
  // Collects the setup information (provo::CollectSetupInfo) and reads the running version.
  // Throws exceptions::error "Getting of Setup Info failed." (no code) when the collection
  // fails; what the collector lets pass leaves unchanged.
  GaTranslator();

  std::int32_t GetBaseIfcVersion() const override;
  const void* GetModuleAddress() const override;
  std::int32_t GetIfcVersion() const override;
  // The translator batches nothing and sends nothing: false, and the notifications are ignored.
  bool SetOption(const std::u16string& name, const std::u16string& value) override;
  bool Accumulate(const std::shared_ptr<IEvent>& event) override;
  void OnHitSent(const std::string& hit) override;
  void OnHitFailed(const std::string& hit, std::int32_t status) override;

  // The hit of a product event (group 1, subgroup 1, an id of EventNames), percent-encoded:
  // v, tid, cid, uid, dh, ul, t, ec, ea, an, av, aiid in this order, and for a client update cd13
  // and cd14 from its parameters "new" and "previous" when it has them. The empty text for any
  // other event. `tracking_id` is sent as it is. The language ("ul") is read anew for each hit.
  // A null event throws exceptions::fatal 87.
  std::string Translate(const std::shared_ptr<IEvent>& event, const std::string& tracking_id) override;

  [[nodiscard]] const provo::SetupInfo& setup_info() const { return setup_info_; }

 private:
  provo::SetupInfo setup_info_;
  HitIdentity identity_;
};

}  // namespace vtx::event_manager::google_analytics
