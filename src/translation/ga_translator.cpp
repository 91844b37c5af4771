#include "translation/ga_translator.h"

#include <gamification/event_kind.h>
#include <gamification/exceptions.h>

#include "platform/error_codes.h"
#include "translation/ga_event_names.h"
#include "translation/language_tag.h"
#include "translation/query_string.h"

namespace vtx::event_manager::google_analytics {
namespace {

const char translator_anchor = 0;

}  // namespace

GaTranslator::GaTranslator() {
  if (!provo::CollectSetupInfo(setup_info_))
    throw exceptions::error(exceptions::kNoCode, exceptions::as_is, kSetupInfoFailedMessage);
  identity_ = MakeHitIdentity(setup_info_);
}

std::int32_t GaTranslator::GetBaseIfcVersion() const { return kBaseIfcVersion; }
const void* GaTranslator::GetModuleAddress() const { return &translator_anchor; }
std::int32_t GaTranslator::GetIfcVersion() const { return kIfcVersion; }
bool GaTranslator::SetOption(const std::u16string&, const std::u16string&) { return false; }
bool GaTranslator::Accumulate(const std::shared_ptr<IEvent>&) { return false; }
void GaTranslator::OnHitSent(const std::string&) {}
void GaTranslator::OnHitFailed(const std::string&, std::int32_t) {}

std::string GaTranslator::Translate(const std::shared_ptr<IEvent>& event, const std::string& tracking_id) {
  if (!event)
    throw exceptions::fatal(platform::kErrorInvalidParameter, exceptions::as_is, "GaTranslator::Translate null event");
  const EventKind kind = event->GetKind();
  if (kind.group != kProductEventGroup || kind.subgroup != kProductEventSubgroup) return {};
  const auto& names = EventNames();
  const auto name = names.find(kind.id);
  if (name == names.end()) return {};

  QueryParameters hit = EveryHitParameters(identity_, tracking_id, name->second, MakeLanguageTag());
  if (kind.id == kClientUpdateId) AppendUpdateParameters(event->GetParameters(), hit);
  return EncodeQueryString(hit);
}

}  // namespace vtx::event_manager::google_analytics
