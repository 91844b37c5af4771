// setup-info: the setup information as the analytics translator collects it when it is made,
// every field under its name in the code, and how the collection went: which of its two fatal
// steps failed (the installation state, the common application data folder), and what the
// tolerated steps found (servers.def, the definitions version, Stats.ini and with it the
// fingerprint). Where the module would start the installer it only says so; --run-installer
// starts it as the module does. Exit status 1 when the collection failed, which is when
// CreateGaTranslator throws "Getting of Setup Info failed.".

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "command.h"
#include "exit_status.h"
#include "frame/error_names.h"
#include "frame/text_conversion.h"
#include "install_state/running_version.h"
#include "install_state/setup_info.h"
#include "translation/edition_name.h"
#include "translation/ga_event_names.h"
#include "translation/hit_parameters.h"
#include "translation/language_tag.h"
#include "translation/settings_library.h"
#include "hit_document.h"
#include "installer_guard.h"
#include "quoted_text.h"
#include "running_version_source.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

// One collection feeds two forms of the same answer. Run makes the installer guard, Collect fills
// a SetupInfo and its report, and from these builds one JSON document of fields, report and, after
// a success, the hit's parameters. Table then reads that document back to lay out the rows for
// people, so it depends on the key names and words the JSON builders write. The guard has to exist
// before the collection starts, since what it withheld or was asked to start is read from it
// afterwards.
constexpr char kName[] = "setup-info";

ordered_json TextOrNull(const std::u16string& text) {
  return text.empty() ? ordered_json() : ordered_json(tools::WideTextBytes(text));
}

// Every field in the code's order, in the form of its type.
struct FieldJson {
  ordered_json& fields;
  void operator()(const char* name, const std::u16string& value) const { fields[name] = tools::WideTextBytes(value); }
  void operator()(const char* name, std::int32_t value) const { fields[name] = value; }
  void operator()(const char* name, bool value) const { fields[name] = value; }
  void operator()(const char* name, const std::set<std::u16string>& value) const {
    ordered_json list = ordered_json::array();
    for (const std::u16string& item : value) list.push_back(tools::WideTextBytes(item));
    fields[name] = std::move(list);
  }
};

// The words are matched again as strings in Table, so a changed word has to change there too; one
// that Table does not know falls through to "not run".
const char* InstallerRunName(provo::InstallerRun run) {
  switch (run) {
    case provo::InstallerRun::kNotNeeded: return "not_needed";
    case provo::InstallerRun::kRan: return "ran";
    case provo::InstallerRun::kCouldNotStart: return "could_not_start";
  }
  // Reached only by a value outside the enumerators. Without a default label the compiler can
  // still warn when a new enumerator is not handled.
  return "not_needed";
}

// Table tells the sources apart by these words: "not_read" suppresses the row, and a word it does
// not know is shown as the FFFFFFFF case.
const char* DefinitionsSourceName(provo::DefinitionsVersionSource source) {
  switch (source) {
    case provo::DefinitionsVersionSource::kNotRead: return "not_read";
    case provo::DefinitionsVersionSource::kDefinitionsFile: return "definitions_file";
    case provo::DefinitionsVersionSource::kVpsPart: return "vps_part";
    case provo::DefinitionsVersionSource::kNone: return "none";
  }
  return "not_read";
}

ordered_json ReportJson(const provo::SetupInfoReport& report, const InstallerGuard& guard) {
  const bool reached_files = !report.stats_file.empty();
  const std::optional<std::u16string>& installer = guard.requested();
  return {
      {"state_loaded", report.state_loaded},
      {"installation_found", report.installation_found},
      {"installer_run", guard.withheld() ? "would_run" : InstallerRunName(report.installer_run)},
      {"installer_needed", report.installer_run != provo::InstallerRun::kNotNeeded},
      {"installer_started", report.installer_run == provo::InstallerRun::kRan},
      {"installer_path", installer.has_value() ? ordered_json(tools::WideTextBytes(*installer)) : ordered_json()},
      {"common_app_data_found", report.common_app_data_found},
      {"folder_error", report.common_app_data_found || report.folder_error.empty()
                           ? ordered_json()
                           : ordered_json{{"code", report.folder_error_code}, {"message", report.folder_error}}},
      {"version_type", TextOrNull(report.version_type)},
      {"definitions_file", TextOrNull(report.definitions_file)},
      {"definitions_version_source", DefinitionsSourceName(report.definitions_version_source)},
      {"stats_file", TextOrNull(report.stats_file)},
      {"stats_loaded", report.stats_loaded},
      {"stats_error", reached_files && !report.stats_loaded ? ordered_json(report.stats_status) : ordered_json()},
      {"fingerprint_taken", report.fingerprint_taken},
      {"fingerprint_status", report.fingerprint_taken ? ordered_json(report.fingerprint_status) : ordered_json()},
  };
}

// The collector's reason names a failed start; a start the tool withheld is none.
std::string WithheldReason(std::string reason) {
  // Has to equal the beginning of the text SetupInfoFailureReason gives, letter for letter. If
  // that wording changes, the comparison fails quietly and the reason is passed on as it came.
  constexpr std::string_view kCouldNotStart = "the state file cannot be read and the installer could not be started";
  // Compares just the first characters, so whatever the reason says after this prefix is kept
  // behind the new wording. A reason shorter than the prefix does not match.
  if (reason.compare(0, kCouldNotStart.size(), kCouldNotStart) == 0)
    reason.replace(0, kCouldNotStart.size(),
                   "the state file cannot be read; the module would run the installer once and read it again "
                   "(not run: --run-installer runs it)");
  return reason;
}

ordered_json Collect(const InstallerGuard& guard) {
  provo::SetupInfo info;
  provo::SetupInfoReport report;
  // Stays false when the collector throws, so the handlers only have to supply the reason.
  bool collected = false;
  std::string failure;
  // Only the collection and the wording of its failure are inside the try. HitDocument runs after
  // it, so an out_of_range from its lookup of an event name is not mistaken for a refused state
  // file.
  try {
    collected = provo::CollectSetupInfo(info, &report);
    if (!collected) {
      failure = provo::SetupInfoFailureReason(report);
      // The reason is reworded only for a start the guard held back; a start that was allowed and
      // failed keeps the collector's own words.
      if (guard.withheld()) failure = WithheldReason(std::move(failure));
    }
  } catch (const std::invalid_argument&) {
    // What State::load throws for a part entry whose version is no number passes the collector,
    // and CreateGaTranslator, unchanged.
    failure = "the state file was refused: a part entry's version is not a number";
  } catch (const std::out_of_range&) {
    failure = "the state file was refused: a part entry's version exceeds 32 bits";
  }
  ordered_json fields = ordered_json::object();
  // Visited after a failure as well, so the answer shows the record as the collector left it. The
  // visitor writes through its reference, so the visit must be finished before fields is moved
  // into the result.
  VisitSetupInfoFields(info, FieldJson{fields});
  // A translator is made only from a collection that succeeded.
  ordered_json hit = collected ? HitDocument(info, report) : ordered_json();
  return {{"machine", MachineJson()},
          {"collected", collected},
          {"failure", collected ? ordered_json() : ordered_json(failure)},
          {"run_installer", guard.allows_start()},
          {"fields", std::move(fields)},
          {"report", ReportJson(report, guard)},
          {"hit", std::move(hit)}};
}

// The human table, from the same document.

std::string Value(const ordered_json& value) {
  // Texts go through Quoted, while the words for booleans and for missing values are printed bare.
  if (value.is_string()) return tools::Quoted(value.get_ref<const std::string&>());
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  if (value.is_array()) {
    std::string list;
    // Each item goes through Value again, so a list follows the same rules as a single value: the
    // numbers 1 and 2 become "1, 2".
    for (const ordered_json& item : value) list += (list.empty() ? "" : ", ") + Value(item);
    // An empty list and a null look the same to people; only the JSON tells them apart.
    return list.empty() ? "(none)" : list;
  }
  if (value.is_null()) return "(none)";
  return value.dump();
}

// How the collection went, step by step, from the report.
void AppendHowItWent(std::string& table, const ordered_json& report) {
  table += "how it went\n";
  AppendRow(table, "  installation state",
            report["state_loaded"].get<bool>()         ? "loaded"
            : report["installation_found"].get<bool>() ? "not loaded"
                                                       : "not loaded: no installation in the registry");
  const std::string installer_run = report["installer_run"].get<std::string>();
  const std::string installer_path =
      report["installer_path"].is_null() ? std::string() : " " + Value(report["installer_path"]);
  AppendRow(table, "  installer",
            installer_run == "ran"               ? "run once" + installer_path
            : installer_run == "could_not_start" ? "could not be started" + installer_path
            : installer_run == "would_run"
                ? "not run: the module would start" + installer_path +
                      " once, wait for it to end and read the state file again (--run-installer does)"
                : std::string("not run"));
  AppendRow(table, "  common app data folder",
            report["common_app_data_found"].get<bool>()
                ? std::string("found")
                : "not found" + (report["folder_error"].is_null()
                                     ? std::string()
                                     : ": " + report["folder_error"]["message"].get<std::string>() + " (" +
                                           ErrorText(report["folder_error"]["code"]) + ")"));
  if (!report["version_type"].is_null()) AppendRow(table, "  servers.def VersionType", Value(report["version_type"]));
  const std::string source = report["definitions_version_source"].get<std::string>();
  if (source != "not_read")
    AppendRow(table, "  definitions version",
              source == "definitions_file" ? "from " + Value(report["definitions_file"]) + " [Definitions] \"Latest\""
              : source == "vps_part"
                  ? std::string("from the \"vps\" part of setup.ini (no \"Latest\" in the definitions file)")
                  : std::string("FFFFFFFF: neither a definitions file nor a \"vps\" part"));
  if (!report["stats_file"].is_null())
    AppendRow(table, "  statistics file",
              Value(report["stats_file"]) +
                  (report["stats_loaded"].get<bool>()
                       ? std::string(": read")
                       : ": not read (" + ErrorText(report["stats_error"]) + "), so no fingerprint is taken"));
  if (report["fingerprint_taken"].get<bool>())
    AppendRow(
        table, "  fingerprint",
        report["fingerprint_status"] == 0 ? std::string("taken") : "taken, " + ErrorText(report["fingerprint_status"]));
}

// Each parameter every hit carries, with the value a hit made now would carry.
void AppendHitParameters(std::string& table, const ordered_json& hit) {
  if (!hit.is_null()) {
    table += "in every hit\n";
    auto append = [&](const std::string& key, const ordered_json& parameter) {
      const ordered_json& value = parameter["value"];
      AppendRow(table, "  " + key,
                value.is_null() ? "(" + parameter["from"].get<std::string>() + ")"
                                : Value(value) + "  (" + parameter["from"].get<std::string>() + ")");
    };
    for (const auto& [key, parameter] : hit["parameters"].items()) append(key, parameter);
    table += "in a client update's hit, after them\n";
    for (const auto& [key, parameter] : hit["update_parameters"].items()) append(key, parameter);
  }
}

std::string Table(const ordered_json& document) {
  std::string table;
  AppendRow(table, "collected",
            document["collected"].get<bool>() ? std::string("yes")
                                              : "NO: " + document["failure"].get<std::string>() +
                                                    " (CreateGaTranslator throws \"Getting of Setup Info failed.\")");
  table += "fields\n";
  for (const auto& [name, value] : document["fields"].items()) AppendRow(table, "  " + name, Value(value));

  AppendHowItWent(table, document["report"]);
  AppendHitParameters(table, document["hit"]);
  return table;
}

int Run(const CommandContext& context) {
  // The collector is not handed the guard, yet withheld() and requested() are asked once it has
  // run, so the guard must be made first and live until the last message below.
  const InstallerGuard guard(context.flag);
  const ordered_json document = Collect(guard);
  // The answer is written whether or not the collection succeeded, before the exit status is
  // decided, because on a failure it holds the explanation the message points to.
  WriteAnswer(context, kName, document, Table(document));
  if (document["collected"].get<bool>()) return tools::kExitOk;
  std::fprintf(stderr, "gamification-inspect: the setup information could not be collected (the answer shows why)\n");
  // A second message besides the general one, for a failure where the start was held back; it
  // names the installer's path from the document.
  if (guard.withheld())
    std::fprintf(stderr,
                 "gamification-inspect: the state file cannot be read: the module would run the installer %s, wait "
                 "for it to end and read the state file again; not run, nothing was written (--run-installer runs "
                 "it)\n",
                 Value(document["report"]["installer_path"]).c_str());
  return tools::kExitFailure;
}

// Run is local to this file and nothing here calls it, so this object is the one way to reach it;
// without its initialization the command would not be known.
const CommandRegistration kRegistration{
    Command{kName, "",
            "the setup information the analytics translator collects, every field under its name in\n"
            "                    the code, or why the collection failed; each parameter every hit\n"
            "                    carries, with the value a hit made now carries and where it came from",
            0, 0, &Run, kRunInstallerFlag}};

}  // namespace
}  // namespace vtx::inspect
