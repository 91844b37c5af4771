#pragma once

#include <cstdint>
#include <string>

#include <gamification/event_parameter.h>

#include "install_state/setup_info.h"
#include "translation/query_string.h"

namespace vtx::event_manager::google_analytics {

// The parameters of an analytics hit, as the translator sends them and support tools show them.

// The Measurement Protocol's version, and what every hit of this module is.
inline constexpr char kProtocolVersion[] = "1";
inline constexpr char kHitType[] = "event";
inline constexpr char kEventCategory[] = "gamification";

// The document host name every hit sends as "dh": names the product's Windows client, the same
// for every hit and every translator.
inline constexpr char kDocumentHostName[] = "windows.client.vantor";

// The client update's parameters and the custom dimensions that carry them.
inline constexpr char16_t kNewVersionParameter[] = u"new";
inline constexpr char16_t kPreviousVersionParameter[] = u"previous";
inline constexpr char kNewVersionDimension[] = "cd13";
inline constexpr char kPreviousVersionDimension[] = "cd14";

// The texts every hit of one translator carries, fixed when the translator is made from the
// setup information it collected.
struct HitIdentity {
  std::string client_id;        // "cid": the installation GUID
  std::string user_id;          // "uid": the hardware fingerprint, or empty
  std::string app_name;         // "an": the edition's short name, or empty
  std::string app_version;      // "av": the running version as text
  std::string app_instance_id;  // "aiid": the installation's cookie
  // The packed running version behind "av", and whether the installation state loaded when it
  // was read (when not, it stays 0).
  std::uint32_t running_version = 0;
  bool running_version_read = false;
};

// The identity of a translator that collected `info`: reads the running version (which loads the
// installation state once more, as the translator does). What that load throws passes through.
HitIdentity MakeHitIdentity(const provo::SetupInfo& info);

// The twelve parameters of every hit, in the order they are sent: v, tid, cid, uid, dh, ul, t,
// ec, ea, an, av, aiid. `language` is the "ul" of this hit (MakeLanguageTag).
QueryParameters EveryHitParameters(const HitIdentity& identity, const std::string& tracking_id,
                                   const std::string& event_name, const std::string& language);

// An update parameter's value as a hit sends it: a text in UTF-8, a number in signed decimal,
// the empty text for a kind of the host's own.
std::string ParameterText(const EventParameter& parameter);

// A client update's cd13 and cd14, from its parameters "new" and "previous" (exact names), each
// appended only when the event has it.
void AppendUpdateParameters(const EventParameters& parameters, QueryParameters& hit);

}  // namespace vtx::event_manager::google_analytics
