// smbios FILE: what a firmware table file holds, read as the fingerprint reads a firmware table:
// the identity fields and the firmware digest they give, the SMBIOS version and every
// structure's type. The file may be GetSystemFirmwareTable('RSMB')'s answer or a dmidecode
// --dump-bin file, as a support engineer gets them from a customer; it is read from this
// system, not from the emulated machine. With --field NAME it prints that one field alone, as
// `dmidecode -s NAME` does, for scripts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.h"
#include "checked_output.h"
#include "exit_status.h"
#include "fingerprint/smbios_file_report.h"
#include "identity_fields.h"
#include "input_file.h"
#include "platform/portable/firmware_table_file.h"
#include "quoted_text.h"
#include "tool_error.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

// Turns one firmware table file into a JSON document and prints it whole, as a table, or as a
// single identity string. Run reads the bytes, has the fingerprint code parse them into a report,
// and Document copies that report into JSON. Table and the --field path read only that document,
// so the forms of output cannot disagree. CheckField vets the option's value, and Run relies on it
// having refused unknown names.
constexpr char kName[] = "smbios";

// Lays out the keys that Table and Run look up by name, so renaming one here means renaming it
// there. A layout other than kRsmbAnswer is labelled "dmidecode".
ordered_json Document(const std::string& path, const fingerprint::SmbiosFileReport& report) {
  ordered_json types = ordered_json::array();
  for (const std::uint8_t type : report.structure_types) types.push_back(type);
  // The count is taken from the report and not from types, so moving types into the document
  // cannot empty it. The version is joined as text: major 3 and minor 10 give "3.10", which a JSON
  // number would shorten to 3.1.
  return {{"file", path},
          {"layout", report.layout == platform::portable::FirmwareTableLayout::kRsmbAnswer ? "rsmb" : "dmidecode"},
          {"version", std::to_string(report.major) + "." + std::to_string(report.minor)},
          {"major", report.major},
          {"minor", report.minor},
          {"table_length", report.table_length},
          {"structure_count", report.structure_types.size()},
          {"structure_types", std::move(types)},
          {"identity", IdentityDocument(report.identity, report.major, report.minor)},
          {"firmware_digest", fingerprint::HexText(report.firmware_digest)},
          {"placeholders", PlaceholdersDocument(report.placeholders)}};
}

std::string Table(const ordered_json& document) {
  std::string table;
  AppendRow(table, "file", tools::Quoted(document["file"].get<std::string>()));
  AppendRow(table, "layout",
            document["layout"] == "rsmb" ? "GetSystemFirmwareTable('RSMB') answer"
                                         : "dmidecode --dump-bin (entry point and table)");
  AppendRow(table, "smbios version", document["version"].get<std::string>());
  AppendRow(table, "table length", document["table_length"].dump() + " bytes");
  std::string types;
  // Joins the type numbers with single spaces, so types 0, 1 and 4 become "0 1 4".
  for (const ordered_json& type : document["structure_types"]) {
    if (!types.empty()) types += ' ';
    types += type.dump();
  }
  // Three structures read "3: types 0 1 4"; with none the row is just "0".
  AppendRow(table, "structures", document["structure_count"].dump() + (types.empty() ? "" : ": types " + types));
  table += "identity (hashed in this order)\n";
  AppendIdentityRows(table, document["identity"], document["placeholders"]);
  AppendRow(table, "firmware digest",
            document["firmware_digest"].get<std::string>() + "  (bytes 16 to 31 of the fingerprint)");
  const std::size_t flagged = document["placeholders"].size();
  AppendRow(table, "placeholders",
            flagged == 0 ? std::string("none")
                         : std::to_string(flagged) +
                               ", marked above: values firmware makers leave in place of an "
                               "identity, hashed as they are");
  return table;
}

constexpr char kFieldOption[] = "--field";

// Returns the message that refuses the option, or nothing when it is acceptable. An empty value
// passes first, so --json alone is not refused.
std::optional<std::string> CheckField(const CommandContext& context) {
  if (context.value.empty()) return std::nullopt;
  if (context.json) return std::string(kFieldOption) + " prints one field alone, not a JSON document";
  if (!IdentityMember(context.value).empty()) return std::nullopt;
  std::string names;
  // Each name is taken by value because its underscores are rewritten: a member a_b is listed as
  // a-b.
  for (std::string name : IdentityMembers()) {
    for (char& c : name)
      if (c == '_') c = '-';
    names += (names.empty() ? "" : ", ") + name;
  }
  return "unknown field " + tools::QuotedForMessage(context.value) + " (fields: " + names + ")";
}

int Run(const CommandContext& context) {
  const std::string& path = context.arguments[0];
  tools::InputFile file(path);
  const std::vector<std::uint8_t> bytes = file.ReadAll(platform::portable::kMostFirmwareTableFileBytes);
  // Filled by ReadSmbiosFile when it gives no report; it is appended to the file's name, so it has
  // to read on from there.
  std::string error;
  const std::optional<fingerprint::SmbiosFileReport> report = fingerprint::ReadSmbiosFile(bytes, error);
  if (!report) throw tools::ToolError(file.name() + " " + error, tools::FailureKind::kInput, file.path());
  const ordered_json document = Document(path, *report);
  // The document is const, and looking up a missing key in a const JSON object is undefined, so
  // the name must already have passed CheckField.
  if (!context.value.empty()) {
    // The field's bytes as the table holds them, as dmidecode -s prints them.
    const ordered_json& field = document["identity"][IdentityMember(context.value)];
    // The string is taken out with get, since dump would add quotes and escapes.
    tools::WriteText(context.out, field.get<std::string>() + "\n");
    return tools::kExitOk;
  }
  WriteAnswer(context, kName, document, Table(document));
  return tools::kExitOk;
}

// Run and CheckField are reached only through the pointers handed over here.
const CommandRegistration kRegistration{Command{kName,
                                                "FILE",
                                                "what the firmware table FILE holds, and the firmware digest it "
                                                "gives;\n                    --field: that identity field alone",
                                                1,
                                                1,
                                                &Run,
                                                {},
                                                kFieldOption,
                                                "a field name",
                                                &CheckField}};

}  // namespace
}  // namespace vtx::inspect
