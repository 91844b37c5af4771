#include "hit_document.h"

#include <string>
#include <utility>

#include "frame/error_names.h"
#include "frame/text_conversion.h"
#include "install_state/running_version.h"
#include "running_version_source.h"
#include "translation/edition_name.h"
#include "translation/ga_event_names.h"
#include "translation/hit_parameters.h"
#include "translation/language_tag.h"
#include "translation/settings_library.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

namespace ga = event_manager::google_analytics;

// One parameter of the hit: the value it carries (null where the event or the host gives it),
// where that comes from as a word for programs, and the same said for people.
ordered_json Parameter(ordered_json value, const char* source, std::string from) {
  return {{"value", std::move(value)}, {"source", source}, {"from", std::move(from)}};
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

ordered_json LanguageParameter(const ga::LanguageTagTrace& trace) {
  const std::string locale = "locale " + std::to_string(trace.locale_id);
  std::string names = "language " + (trace.language ? Quote(*trace.language) : std::string("unknown")) + ", country " +
                      (trace.country ? Quote(*trace.country) : std::string("unknown"));
  const std::string property = "GetProperty(\"vantorcfg://vantor5/Languages/Engine\")";
  const char* source = "settings";
  std::string from;
  if (!trace.library_loaded) {
    source = "default_no_settings_library";
    from = locale + ", en-US, by default: the settings library cannot be loaded: " + DescribeError(trace.load_status);
  } else if (trace.property_status != settings::kPropertyFound) {
    source = "default_property_not_read";
    from = locale + ", en-US, by default: " + property + " answered " + DescribeError(trace.property_status);
  } else {
    from = locale + " from the settings library's " + property;
  }
  return Parameter(trace.tag, source, from + ", " + names + ", read anew for every hit");
}

ordered_json UserIdParameter(const provo::SetupInfo& info, const provo::SetupInfoReport& report) {
  if (!report.stats_loaded)
    return Parameter(
        to_narrow(info.hardware_fingerprint), "no_fingerprint_stats_not_read",
        "empty, as no fingerprint is taken when Stats.ini is not read: error " + DescribeError(report.stats_status));
  if (report.fingerprint_status != 0)
    return Parameter(to_narrow(info.hardware_fingerprint), "no_fingerprint_failed",
                     "empty: the fingerprint failed with status " + std::to_string(report.fingerprint_status));
  return Parameter(to_narrow(info.hardware_fingerprint), "fingerprint",
                   "the hardware fingerprint, which fingerprint --explain traces");
}

ordered_json VersionParameter(const ga::HitIdentity& identity) {
  const std::string number = std::to_string(identity.running_version);
  if (!identity.running_version_read)
    return Parameter(identity.app_version, "state_not_loaded",
                     "0: the installation state did not load when it was read");
  constexpr char kValue[] = "\"RunningVersion\" of the product's \"Volatile\" key (32-bit view)";
  const std::string source = RunningVersionSource(identity.running_version);
  if (source == "unreadable")
    return Parameter(identity.app_version, "unreadable",
                     "no 4-byte \"RunningVersion\" in the product's \"Volatile\" key (32-bit view): number " + number);
  if (source == "registry_unreadable_number")
    return Parameter(identity.app_version, "registry_unreadable_number",
                     std::string(kValue) +
                         " is the 4-byte number 0xFFFFFFFF, which stands for an unreadable version: the module takes "
                         "it as not given");
  return Parameter(identity.app_version, "registry", std::string(kValue) + ", number " + number);
}

std::string EventNamesText() {
  std::string text;
  for (const auto& [id, name] : ga::EventNames()) text += (text.empty() ? "" : ", ") + std::to_string(id) + " " + name;
  return text;
}

}  // namespace

ordered_json HitDocument(const provo::SetupInfo& info, const provo::SetupInfoReport& report) {
  const ga::HitIdentity identity = ga::MakeHitIdentity(info);
  const ga::LanguageTagTrace language = ga::TraceLanguageTag();
  // The tracking id and the event's name are the host's and the event's: left out of the values.
  const ga::QueryParameters values = ga::EveryHitParameters(identity, "", "", language.tag);
  auto value = [&](const char* key) -> ordered_json {
    for (const auto& [name, text] : values)
      if (name == key) return text;
    return nullptr;
  };
  const std::string edition = std::to_string(info.edition);
  ordered_json hit = ordered_json::object();
  hit["v"] = Parameter(value("v"), "constant", "the Measurement Protocol's version");
  hit["tid"] = Parameter(nullptr, "host", "the tracking id the host passes with each event, sent as it is");
  hit["cid"] = report.guid_from_state_file
                   ? Parameter(value("cid"), "state_file", "guid: setup.ini [Common] \"GUID\"")
                   : Parameter(value("cid"), "random",
                               "guid: drawn at random, as setup.ini has no [Common] \"GUID\": every translator "
                               "draws its own, so each run shows another");
  hit["uid"] = UserIdParameter(info, report);
  hit["uid"]["value"] = value("uid");
  hit["dh"] = Parameter(value("dh"), "constant", "the document host name of the Windows client");
  hit["ul"] = LanguageParameter(language);
  hit["t"] = Parameter(value("t"), "constant", "the hit type");
  hit["ec"] = Parameter(value("ec"), "constant", "the event category");
  hit["ea"] = Parameter(nullptr, "event", "the event's name by its id: " + EventNamesText());
  hit["an"] =
      identity.app_name.empty()
          ? Parameter(value("an"), "edition_without_name",
                      "empty: edition " + edition + " (setup.ini [Common] \"Edition\") has no name")
          : Parameter(value("an"), "edition",
                      "the name of edition " + edition + ": setup.ini [Common] \"Edition\", 1 when it has none");
  hit["av"] = VersionParameter(identity);
  hit["aiid"] = Parameter(value("aiid"), "state_file", "cookie: setup.ini [Common] \"Cookie\", empty when it has none");
  const std::string update = "only in a hit for " + std::to_string(ga::kClientUpdateId) + " " +
                             ga::EventNames().at(ga::kClientUpdateId) + ": its parameter ";
  const char* form = ", a text in UTF-8, a number in decimal, empty for another kind, left out when it has none";
  ordered_json updates{{ga::kNewVersionDimension, Parameter(nullptr, "event", update + "\"new\"" + form)},
                       {ga::kPreviousVersionDimension, Parameter(nullptr, "event", update + "\"previous\"" + form)}};
  return {{"parameters", std::move(hit)}, {"update_parameters", std::move(updates)}};
}

}  // namespace vtx::inspect
