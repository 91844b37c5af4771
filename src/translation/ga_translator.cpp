#include "translation/ga_translator.h"

#include <gamification/event_kind.h>
#include <gamification/exceptions.h>

#include "frame/text_conversion.h"
#include "install_state/running_version.h"
#include "platform/error_codes.h"
#include "translation/edition_name.h"
#include "translation/ga_event_names.h"
#include "translation/language_tag.h"
#include "translation/query_string.h"

namespace vtx::event_manager::google_analytics {
namespace {

const char translator_anchor = 0;

// The Measurement Protocol's version, and what every hit of this module is.
constexpr char kProtocolVersion[] = "1";
constexpr char kHitType[] = "event";
constexpr char kEventCategory[] = "gamification";

// The client update's parameters and the custom dimensions that carry them.
constexpr char16_t kNewVersionParameter[] = u"new";
constexpr char16_t kPreviousVersionParameter[] = u"previous";
constexpr char kNewVersionDimension[] = "cd13";
constexpr char kPreviousVersionDimension[] = "cd14";

// The parameter that follows the twelve of every hit, when the event has it.
void AppendUpdateParameter(const EventParameters& parameters, const char16_t* name, const char* key,
                           QueryParameters& hit) {
  const auto found = parameters.find(name);
  if (found != parameters.end()) hit.emplace_back(key, ParameterText(found->second));
}

}  // namespace

std::string ParameterText(const EventParameter& parameter) {
  switch (parameter.kind) {
    case EventParameter::kText:
      return to_narrow(parameter.text);
    case EventParameter::kNumber:
      return std::to_string(parameter.number);
    default:
      return {};
  }
}

GaTranslator::GaTranslator() {
  if (!provo::CollectSetupInfo(setup_info_))
    throw exceptions::error(exceptions::kNoCode, exceptions::as_is, kSetupInfoFailedMessage);
  // The record never changes after this, so its texts are converted once, not on every hit.
  client_id_ = to_narrow(setup_info_.guid);
  user_id_ = to_narrow(setup_info_.hardware_fingerprint);
  app_instance_id_ = to_narrow(setup_info_.cookie);
  // Stays 0 when the installation state no longer loads at this point.
  std::uint32_t running_version = 0;
  provo::ReadRunningVersion(running_version);
  app_version_ = to_narrow(provo::FormatVersion(running_version));
  app_name_ = EditionShortName(setup_info_.edition);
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

  QueryParameters hit;
  hit.reserve(14);
  hit.emplace_back("v", kProtocolVersion);
  hit.emplace_back("tid", tracking_id);
  hit.emplace_back("cid", client_id_);
  hit.emplace_back("uid", user_id_);
  hit.emplace_back("dh", kDocumentHostName);
  hit.emplace_back("ul", MakeLanguageTag());
  hit.emplace_back("t", kHitType);
  hit.emplace_back("ec", kEventCategory);
  hit.emplace_back("ea", name->second);
  hit.emplace_back("an", app_name_);
  hit.emplace_back("av", app_version_);
  hit.emplace_back("aiid", app_instance_id_);

  if (kind.id == kClientUpdateId) {
    const EventParameters& parameters = event->GetParameters();
    AppendUpdateParameter(parameters, kNewVersionParameter, kNewVersionDimension, hit);
    AppendUpdateParameter(parameters, kPreviousVersionParameter, kPreviousVersionDimension, hit);
  }
  return EncodeQueryString(hit);
}

}  // namespace vtx::event_manager::google_analytics
