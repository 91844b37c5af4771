// compare: two machine folders (captures, emulated machines) side by side, for the question "why
// did this customer's hits change?". Each machine is read into its own set of ports and the
// module's code runs on one after the other in this process: the setup information as the
// analytics translator collects it, the parameters every hit carries, and one fresh computation
// of the fingerprint (never the process's cached one, which would answer the first machine's for
// the second). It answers whether the hits differ and, for each parameter that does, the inputs
// behind it; inputs that differ but change no hit are listed apart. A GUID the module draws at
// random is never shown as drawn: it is "drawn at random" on both sides, and equal.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.h"
#include "exit_status.h"
#include "fingerprint/fingerprint_explanation.h"
#include "fingerprint/hex_text.h"
#include "frame/text_conversion.h"
#include "hit_document.h"
#include "identity_fields.h"
#include "install_state/persistent_guid.h"
#include "install_state/setup_info.h"
#include "installer_guard.h"
#include "platform/backends.h"
#include "quoted_text.h"
#include "tool_error.h"

#include "machine_reading.h"
#include "platform/emulated/emulated_machine.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

constexpr char kName[] = "compare";

// As cmp and diff answer: 0 the hits are equal, 1 they differ; a machine that cannot be used is
// neither, and so is a bad command line (2).
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 4;

// What a random GUID is shown as, on both sides.
constexpr char kDrawnAtRandom[] = "drawn at random";

// The hit parameters a machine gives, in the order a hit sends them; the others are constants,
// the host's or the event's.
constexpr const char* kMachineParameters[] = {"cid", "uid", "ul", "an", "av", "aiid"};
constexpr char kUserId[] = "uid";

// The SMBIOS structure and field behind each fingerprint field.
struct SmbiosField {
  std::string_view field;  // as FingerprintTexts names it
  std::uint8_t type;
  const char* name;  // the field's name in the SMBIOS structure
};
constexpr SmbiosField kSmbiosFields[] = {
    {"system serial number", 1, "Serial Number"},
    {"baseboard serial number", 2, "Serial Number"},
    {"baseboard asset tag", 2, "Asset Tag"},
    {"chassis serial number", 3, "Serial Number"},
    {"chassis asset tag", 3, "Asset Tag Number"},
    {"processor serial number", 4, "Serial Number"},
    {"processor asset tag", 4, "Asset Tag"},
    {"memory part numbers", 17, "Part Number"},
    {"memory serial numbers", 17, "Serial Number"},
    {"memory asset tags", 17, "Asset Tag"},
    {"battery serial number", 22, "Serial Number"},
    {"power-supply model part number", 39, "Model Part Number"},
    {"power-supply serial number", 39, "Serial Number"},
    {"power-supply asset tag", 39, "Asset Tag Number"},
    {"system UUID", 1, "UUID"},
    {"processor ID", 4, "Processor ID"},
};
constexpr std::uint8_t kMemoryDevice = 17;

const SmbiosField& FieldOf(std::string_view field) {
  for (const SmbiosField& known : kSmbiosFields)
    if (known.field == field) return known;
  throw tools::ToolError("no SMBIOS field is named " + std::string(field));
}

// What one machine gives.
struct Side {
  std::string folder;  // as the command line names it
  bool collected = false;
  std::string failure;
  provo::SetupInfo info;
  provo::SetupInfoReport report;
  bool persistent_guid_drawn = false;
  ordered_json parameters;  // HitDocument's, null when the collection failed
  fingerprint::FingerprintExplanation explanation;
};

// Makes a side's GAMIFICATION_MACHINE the machine's for its computation, for the libraries that
// find the machine by it (the stand-in settings library), and empties it afterwards.
class ScopedMachineSetting {
 public:
  explicit ScopedMachineSetting(const std::filesystem::path& folder) { tools::SetMachineSetting(folder); }
  ScopedMachineSetting(const ScopedMachineSetting&) = delete;
  ScopedMachineSetting& operator=(const ScopedMachineSetting&) = delete;
  ~ScopedMachineSetting() {
    try {
      tools::SetMachineSetting({});
    } catch (const tools::ToolError&) {
      // Nothing reads the setting after the last side.
    }
  }
};

void Collect(Side& side) {
  try {
    side.collected = provo::CollectSetupInfo(side.info, &side.report);
    if (!side.collected) side.failure = provo::SetupInfoFailureReason(side.report);
  } catch (const std::invalid_argument&) {
    side.failure = "the state file was refused: a part entry's version is not a number";
  } catch (const std::out_of_range&) {
    side.failure = "the state file was refused: a part entry's version exceeds 32 bits";
  }
}

Side Read(const std::string& folder) {
  Side side;
  side.folder = folder;
  const tools::NamedMachine named = tools::ReadNamedMachine(folder, kToolName);
  const std::unique_ptr<const platform::emulated::EmulatedMachine>& machine = named.machine;
  const platform::ScopedBackends scope(machine->backends());
  const ScopedMachineSetting setting(machine->folder());
  // Nothing is started on a machine being compared: a collection that would start the installer
  // fails, and says why.
  const InstallerGuard guard(false);
  side.explanation = fingerprint::ExplainHardwareFingerprint();
  Collect(side);
  if (!side.collected && guard.withheld())
    side.failure += " (the module would run the installer once and read it again; compare runs nothing)";
  side.persistent_guid_drawn = !provo::read_persistent_guid().has_value();
  // The collector takes the fingerprint the process cached, which is the first machine's: each
  // side's is its own fresh computation, the one the collector makes first in a process.
  if (side.report.fingerprint_taken && side.report.fingerprint_status == 0)
    side.info.hardware_fingerprint = to_wide(side.explanation.fingerprint);
  side.parameters = side.collected ? HitDocument(side.info, side.report)["parameters"] : ordered_json();
  return side;
}

// A parameter of one side: {value, source, from}, the value null where the module draws it.
ordered_json SideParameter(const Side& side, const char* key) {
  if (side.parameters.is_null())
    return {{"value", nullptr},
            {"source", "not_collected"},
            {"from", "the setup information was not collected: " + side.failure}};
  ordered_json parameter = side.parameters[key];
  if (parameter["source"] == "random")
    parameter = {{"value", nullptr}, {"source", "random"}, {"from", std::string("guid: ") + kDrawnAtRandom}};
  return parameter;
}

// Equal as hits: the same value, a GUID drawn at random on both sides, or no hit on both.
bool SameParameter(const ordered_json& a, const ordered_json& b) {
  if (a["source"] == "not_collected" || b["source"] == "not_collected") return a["source"] == b["source"];
  return a["value"] == b["value"] && (a["source"] == "random") == (b["source"] == "random");
}

ordered_json OrNull(const std::optional<std::string>& text) { return text ? ordered_json(*text) : ordered_json(); }

ordered_json Placeholder(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  return OrNull(fingerprint::PlaceholderReason(*value));
}

// An input of the comparison that differs.
struct Difference {
  std::optional<std::string> changes;  // the hit parameter it changes
  std::optional<std::string> part;     // of the uid: "disk" or "firmware"
  std::string input;                   // its kind, a word for programs
  std::string name;                    // which one, for people
  std::optional<std::uint8_t> type;    // the SMBIOS structure
  std::optional<std::uint16_t> handle;
  std::optional<std::string> smbios_field;
  ordered_json a, b;
  ordered_json placeholder_a, placeholder_b;
};

ordered_json DifferenceJson(const Difference& d) {
  return {{"changes", OrNull(d.changes)},
          {"part", OrNull(d.part)},
          {"input", d.input},
          {"name", d.name},
          {"structure", d.type ? ordered_json{{"type", *d.type},
                                              {"handle", d.handle ? ordered_json(*d.handle) : ordered_json()},
                                              {"field", OrNull(d.smbios_field)}}
                               : ordered_json()},
          {"a", d.a},
          {"b", d.b},
          {"placeholder", {{"a", d.placeholder_a}, {"b", d.placeholder_b}}}};
}

std::string ReaderAnswer(const fingerprint::FingerprintComputation& c, std::size_t reader) {
  return c.reader_status[reader] == platform::kErrorSuccess ? c.reader_texts[reader]
                                                            : "error " + std::to_string(c.reader_status[reader]);
}

std::optional<std::uint16_t> HandleOf(const fingerprint::FingerprintComputation& c, std::uint8_t type) {
  const auto found = c.smbios_steps.structure_handles.find(type);
  if (found == c.smbios_steps.structure_handles.end()) return std::nullopt;
  return found->second;
}

std::string SmbiosVersion(const fingerprint::FingerprintComputation& c) {
  return c.smbios_steps.used < 0 ? std::string("none")
                                 : std::to_string(c.smbios_steps.major) + "." + std::to_string(c.smbios_steps.minor);
}

// The bytes of one half of the fingerprint's parts: 0 the disk's, 16 the firmware's.
std::vector<std::uint8_t> Half(const fingerprint::HardwareFingerprint& parts, std::size_t first) {
  return std::vector<std::uint8_t>(parts.begin() + static_cast<std::ptrdiff_t>(first),
                                   parts.begin() + static_cast<std::ptrdiff_t>(first + 16));
}

using Computation = fingerprint::FingerprintComputation;
// The hit parameter that a difference of a half changes, if any.
using Changes = std::optional<std::string>;

// The disk half: the system disk, each reader's answer, the vote.
void DiskDifferences(const Computation& a, const Computation& b, const Changes& disk, std::vector<Difference>& out) {
  if (a.disk_number != b.disk_number || a.system_disk_status != b.system_disk_status)
    out.push_back({disk,
                   "disk",
                   "system_disk",
                   "system disk number",
                   {},
                   {},
                   {},
                   a.system_disk_status == 0 ? ordered_json(a.disk_number) : ordered_json(),
                   b.system_disk_status == 0 ? ordered_json(b.disk_number) : ordered_json(),
                   nullptr,
                   nullptr});
  for (std::size_t i = 0; i < fingerprint::kDiskReaderCount; ++i) {
    const std::string ta = ReaderAnswer(a, i), tb = ReaderAnswer(b, i);
    if (ta != tb || a.vote.votes[i] != b.vote.votes[i])
      out.push_back(
          {disk, "disk", "disk_reader", fingerprint::kDiskReaders[i].name, {}, {}, {}, ta, tb, nullptr, nullptr});
  }
  if (a.disk_serial != b.disk_serial)
    out.push_back({disk,
                   "disk",
                   "disk_serial",
                   "disk serial (the vote's choice, hashed)",
                   {},
                   {},
                   {},
                   a.disk_serial,
                   b.disk_serial,
                   Placeholder(a.disk_serial),
                   Placeholder(b.disk_serial)});
}

// The firmware half's texts, as hashed: every field, memory devices one by one.
void SmbiosTextDifferences(const Computation& a, const Computation& b, const Changes& firmware,
                           std::vector<Difference>& out) {
  const auto& devices_a = a.smbios_steps.memory_devices;
  const auto& devices_b = b.smbios_steps.memory_devices;
  using DeviceString = std::optional<std::string> fingerprint::MemoryDeviceStrings::*;
  const std::pair<const char*, DeviceString> memory_fields[] = {
      {"memory part numbers", &fingerprint::MemoryDeviceStrings::part_number},
      {"memory serial numbers", &fingerprint::MemoryDeviceStrings::serial_number},
      {"memory asset tags", &fingerprint::MemoryDeviceStrings::asset_tag}};
  const auto texts_a = fingerprint::FingerprintTexts(a.identity);
  const auto texts_b = fingerprint::FingerprintTexts(b.identity);
  for (std::size_t t = 0; t < texts_a.size(); ++t) {
    const SmbiosField& field = FieldOf(texts_a[t].name);
    if (field.type == kMemoryDevice) {
      DeviceString member = nullptr;
      for (const auto& [name, string] : memory_fields)
        if (field.field == name) member = string;
      for (std::size_t d = 0; d < std::max(devices_a.size(), devices_b.size()); ++d) {
        const std::optional<std::string> va = d < devices_a.size() ? devices_a[d].*member : std::nullopt;
        const std::optional<std::string> vb = d < devices_b.size() ? devices_b[d].*member : std::nullopt;
        if (va == vb) continue;
        const std::uint16_t handle = d < devices_a.size() ? devices_a[d].handle : devices_b[d].handle;
        out.push_back({firmware, "firmware", "smbios_field", field.field.data(), field.type, handle, field.name,
                       OrNull(va), OrNull(vb), Placeholder(va), Placeholder(vb)});
      }
      continue;
    }
    if (*texts_a[t].text == *texts_b[t].text) continue;
    const std::optional<std::uint16_t> handle =
        HandleOf(a, field.type) ? HandleOf(a, field.type) : HandleOf(b, field.type);
    out.push_back({firmware, "firmware", "smbios_field", field.field.data(), field.type, handle, field.name,
                   *texts_a[t].text, *texts_b[t].text, Placeholder(*texts_a[t].text), Placeholder(*texts_b[t].text)});
  }
}

// The firmware half's bytes, as hashed; their flags are the explanation's.
void SmbiosByteDifferences(const Side& sa, const Side& sb, const Changes& firmware, std::vector<Difference>& out) {
  const Computation& a = sa.explanation.computation;
  const Computation& b = sb.explanation.computation;
  const auto flag = [](const Side& side, std::string_view field) -> ordered_json {
    for (const fingerprint::PlaceholderFlag& f : side.explanation.placeholders)
      if (f.field == field) return f.reason;
    return nullptr;
  };
  const auto bytes = [&](std::string_view name, const std::string& va, const std::string& vb) {
    if (va == vb) return;
    const SmbiosField& field = FieldOf(name);
    const std::optional<std::uint16_t> handle =
        HandleOf(a, field.type) ? HandleOf(a, field.type) : HandleOf(b, field.type);
    out.push_back({firmware, "firmware", "smbios_field", field.field.data(), field.type, handle, field.name, va, vb,
                   flag(sa, name), flag(sb, name)});
  };
  if (a.identity.status == 0 && b.identity.status == 0) {
    bytes("system UUID", fingerprint::HexText(a.identity.system_uuid), fingerprint::HexText(b.identity.system_uuid));
    bytes("processor ID", fingerprint::HexText(a.identity.processor_id), fingerprint::HexText(b.identity.processor_id));
  }
}

// Read but not hashed: where the table came from, its version, and so the UUID's text.
void UnhashedFirmwareDifferences(const Computation& a, const Computation& b, std::vector<Difference>& out) {
  if (a.smbios_steps.used != b.smbios_steps.used)
    out.push_back({{},
                   "firmware",
                   "smbios_source",
                   "SMBIOS source",
                   {},
                   {},
                   {},
                   a.smbios_steps.used,
                   b.smbios_steps.used,
                   nullptr,
                   nullptr});
  if (SmbiosVersion(a) != SmbiosVersion(b))
    out.push_back({{},
                   "firmware",
                   "smbios_version",
                   "SMBIOS version",
                   {},
                   {},
                   {},
                   SmbiosVersion(a),
                   SmbiosVersion(b),
                   nullptr,
                   nullptr});
  if (a.identity.status == 0 && b.identity.status == 0) {
    const std::string ua = UuidText(a.identity.system_uuid, a.smbios_steps.major, a.smbios_steps.minor);
    const std::string ub = UuidText(b.identity.system_uuid, b.smbios_steps.major, b.smbios_steps.minor);
    if (ua != ub && a.identity.system_uuid == b.identity.system_uuid)
      out.push_back({{},
                     "firmware",
                     "uuid_text",
                     "system UUID as text (the bytes hashed are the same)",
                     std::uint8_t{1},
                     HandleOf(a, 1),
                     "UUID",
                     ua,
                     ub,
                     nullptr,
                     nullptr});
  }
}

// The fingerprint's inputs that differ. `uid_differs`: whether the hits' uid does, which only a
// digest that differs can have made.
void FingerprintDifferences(const Side& sa, const Side& sb, bool uid_differs, std::vector<Difference>& out) {
  const Computation& a = sa.explanation.computation;
  const Computation& b = sb.explanation.computation;
  const auto changes = [&](std::size_t first) {
    return Half(a.parts, first) != Half(b.parts, first) && uid_differs ? Changes(kUserId) : std::nullopt;
  };
  DiskDifferences(a, b, changes(0), out);
  // The firmware half: whether a table was read, then what it gave.
  const Changes firmware = changes(16);
  if ((a.identity.status == 0) != (b.identity.status == 0))
    out.push_back({firmware,
                   "firmware",
                   "smbios_table",
                   "SMBIOS table read",
                   {},
                   {},
                   {},
                   a.identity.status == 0,
                   b.identity.status == 0,
                   nullptr,
                   nullptr});
  SmbiosTextDifferences(a, b, firmware, out);
  SmbiosByteDifferences(sa, sb, firmware, out);
  UnhashedFirmwareDifferences(a, b, out);
}

// The setup information's fields that differ, but for those a hit parameter already shows.
void FieldDifferences(const Side& a, const Side& b, std::vector<Difference>& out) {
  ordered_json fields_a = ordered_json::object(), fields_b = ordered_json::object();
  const auto collect = [](ordered_json& fields) {
    return [&fields](const char* name, const auto& value) {
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::u16string>)
        fields[name] = to_narrow(value);
      else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::set<std::u16string>>) {
        ordered_json list = ordered_json::array();
        for (const std::u16string& item : value) list.push_back(to_narrow(item));
        fields[name] = std::move(list);
      } else
        fields[name] = value;
    };
  };
  provo::VisitSetupInfoFields(a.info, collect(fields_a));
  provo::VisitSetupInfoFields(b.info, collect(fields_b));
  if (a.persistent_guid_drawn) fields_a["persistent_guid"] = kDrawnAtRandom;
  if (b.persistent_guid_drawn) fields_b["persistent_guid"] = kDrawnAtRandom;
  // Behind cid, uid, aiid and an; a random GUID is no difference.
  constexpr std::string_view kInHits[] = {"guid", "hardware_fingerprint", "cookie", "edition"};
  for (const auto& [name, value] : fields_a.items()) {
    if (std::find(std::begin(kInHits), std::end(kInHits), name) != std::end(kInHits)) continue;
    if (value == fields_b[name]) continue;
    out.push_back({{}, {}, "setup_info", name, {}, {}, {}, value, fields_b[name], nullptr, nullptr});
  }
}

ordered_json Compare(const Side& a, const Side& b) {
  ordered_json parameters = ordered_json::array();
  std::vector<Difference> differences;
  bool differ = false, uid_differs = false;
  for (const char* key : kMachineParameters) {
    const ordered_json pa = SideParameter(a, key), pb = SideParameter(b, key);
    const bool same = SameParameter(pa, pb);
    differ = differ || !same;
    if (key == std::string_view(kUserId)) uid_differs = !same;
    parameters.push_back({{"name", key}, {"differs", !same}, {"a", pa}, {"b", pb}});
    // The same value from another place (edition 7 and 8, neither with a name).
    if (same && pa["from"] != pb["from"] && key != std::string_view(kUserId))
      differences.push_back({{}, {}, "parameter_source", key, {}, {}, {}, pa["from"], pb["from"], nullptr, nullptr});
  }
  FingerprintDifferences(a, b, uid_differs, differences);
  // A machine without a collection has none of its fields: that it sends no hit says it all.
  if (a.collected && b.collected) FieldDifferences(a, b, differences);
  ordered_json changing = ordered_json::array(), unchanging = ordered_json::array();
  for (const Difference& d : differences) (d.changes ? changing : unchanging).push_back(DifferenceJson(d));
  const auto machine = [](const Side& side) {
    return ordered_json{{"folder", side.folder},
                        {"collected", side.collected},
                        {"failure", side.collected ? ordered_json() : ordered_json(side.failure)},
                        {"fingerprint", side.explanation.fingerprint}};
  };
  return {{"a", machine(a)},
          {"b", machine(b)},
          {"hits_differ", differ},
          {"parameters", std::move(parameters)},
          {"differences", std::move(changing)},
          {"other_differences", std::move(unchanging)}};
}

// The human table, from the same document.

std::string Shown(const ordered_json& value) {
  if (value.is_string()) return tools::Quoted(value.get_ref<const std::string&>());
  if (value.is_null()) return "(none)";
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  return value.dump();
}

std::string ParameterValue(const ordered_json& parameter) {
  if (parameter["source"] == "random") return kDrawnAtRandom;
  if (parameter["source"] == "not_collected") return "no hit";
  return Shown(parameter["value"]);
}

void AppendDifference(std::string& table, const ordered_json& d) {
  std::string head = "  ";
  if (d["changes"].is_string()) head += d["changes"].get<std::string>() + ", ";
  if (d["part"].is_string()) head += d["part"].get<std::string>() + (d["changes"].is_string() ? " digest: " : ": ");
  if (d["input"] == "setup_info") head += "setup information field ";
  if (d["input"] == "parameter_source") head += "the same value from elsewhere: ";
  head += d["name"].get<std::string>();
  const ordered_json& s = d["structure"];
  if (!s.is_null()) {
    head += " (type " + s["type"].dump();
    if (!s["handle"].is_null()) {
      char handle[8];
      std::snprintf(handle, sizeof handle, "0x%04X", s["handle"].get<unsigned>());
      head += ", handle " + std::string(handle);
    }
    head += ", " + s["field"].get<std::string>() + ")";
  }
  table += head + "\n";
  for (const char* side : {"a", "b"}) {
    const ordered_json& flag = d["placeholder"][side];
    AppendRow(table, std::string("    ") + side,
              Shown(d[side]) + (flag.is_string() ? "  <- placeholder: " + flag.get<std::string>() : std::string()));
  }
}

std::string Table(const ordered_json& document) {
  std::string table;
  for (const char* side : {"a", "b"}) {
    const ordered_json& m = document[side];
    AppendRow(table, std::string("machine ") + side,
              Shown(m["folder"]) +
                  (m["collected"].get<bool>() ? std::string() : "  (no hit: " + m["failure"].get<std::string>() + ")"));
  }
  AppendRow(table, "hits", document["hits_differ"].get<bool>() ? "DIFFER" : "equal");
  table += "hit parameters\n";
  for (const ordered_json& p : document["parameters"]) {
    const std::string name = "  " + p["name"].get<std::string>();
    if (!p["differs"].get<bool>()) {
      AppendRow(table, name, "equal  " + ParameterValue(p["a"]));
      continue;
    }
    AppendRow(table, name, "DIFFERS");
    for (const char* side : {"a", "b"})
      AppendRow(table, std::string("    ") + side,
                ParameterValue(p[side]) + "  (" + p[side]["from"].get<std::string>() + ")");
  }
  table += "inputs behind the parameters that differ\n";
  if (document["differences"].empty()) table += "  none\n";
  for (const ordered_json& d : document["differences"]) AppendDifference(table, d);
  table += "inputs that differ but change no hit\n";
  if (document["other_differences"].empty()) table += "  none\n";
  for (const ordered_json& d : document["other_differences"]) AppendDifference(table, d);
  return table;
}

int Run(const CommandContext& context) {
  const Side a = Read(context.arguments[0]);
  const Side b = Read(context.arguments[1]);
  const ordered_json document = Compare(a, b);
  WriteAnswer(context, kName, document, Table(document));
  return document["hits_differ"].get<bool>() ? kExitDiffer : tools::kExitOk;
}

// Designated, so that the fields after `run` say what they are.
const CommandRegistration kRegistration{
    Command{.name = kName,
            .arguments = "A B",
            .summary = "two machine folders (captures, emulated machines) side by side: whether their\n"
                       "                    hits differ, the inputs behind each parameter that does (for uid\n"
                       "                    the reader, vote or SMBIOS field) and the inputs that differ but\n"
                       "                    change no hit; a GUID drawn at random is shown as such, never\n"
                       "                    drawn. Exit status 0 equal hits, 1 they differ, 4 a machine\n"
                       "                    cannot be used",
            .least_arguments = 2,
            .most_arguments = 2,
            .run = &Run,
            .failure_status = kExitTrouble,
            .takes_machine_option = false}};

}  // namespace
}  // namespace vtx::inspect
