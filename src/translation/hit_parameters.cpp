#include "translation/hit_parameters.h"

#include "frame/text_conversion.h"
#include "install_state/running_version.h"
#include "translation/edition_name.h"

namespace vtx::event_manager::google_analytics {
namespace {

void AppendUpdateParameter(const EventParameters& parameters, const char16_t* name, const char* key,
                           QueryParameters& hit) {
  const auto found = parameters.find(name);
  if (found != parameters.end()) hit.emplace_back(key, ParameterText(found->second));
}

}  // namespace

HitIdentity MakeHitIdentity(const provo::SetupInfo& info) {
  HitIdentity identity;
  // The record never changes after this, so its texts are converted once, not on every hit.
  identity.client_id = to_narrow(info.guid);
  identity.user_id = to_narrow(info.hardware_fingerprint);
  identity.app_instance_id = to_narrow(info.cookie);
  // Stays 0 when the installation state no longer loads at this point.
  identity.running_version_read = provo::ReadRunningVersion(identity.running_version);
  identity.app_version = to_narrow(provo::FormatVersion(identity.running_version));
  identity.app_name = EditionShortName(info.edition);
  return identity;
}

QueryParameters EveryHitParameters(const HitIdentity& identity, const std::string& tracking_id,
                                   const std::string& event_name, const std::string& language) {
  QueryParameters hit;
  hit.reserve(14);
  hit.emplace_back("v", kProtocolVersion);
  hit.emplace_back("tid", tracking_id);
  hit.emplace_back("cid", identity.client_id);
  hit.emplace_back("uid", identity.user_id);
  hit.emplace_back("dh", kDocumentHostName);
  hit.emplace_back("ul", language);
  hit.emplace_back("t", kHitType);
  hit.emplace_back("ec", kEventCategory);
  hit.emplace_back("ea", event_name);
  hit.emplace_back("an", identity.app_name);
  hit.emplace_back("av", identity.app_version);
  hit.emplace_back("aiid", identity.app_instance_id);
  return hit;
}

std::string ParameterText(const EventParameter& parameter) {
  switch (parameter.kind) {
    case EventParameter::kText: return to_narrow(parameter.text);
    case EventParameter::kNumber: return std::to_string(parameter.number);
    default: return {};
  }
}

void AppendUpdateParameters(const EventParameters& parameters, QueryParameters& hit) {
  AppendUpdateParameter(parameters, kNewVersionParameter, kNewVersionDimension, hit);
  AppendUpdateParameter(parameters, kPreviousVersionParameter, kPreviousVersionDimension, hit);
}

}  // namespace vtx::event_manager::google_analytics
