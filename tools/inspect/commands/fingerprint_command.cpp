// fingerprint: the hardware fingerprint as the setup information sends it. With --explain, one
// fresh computation shown step by step: the system disk lookup, each disk reader and the vote,
// the SMBIOS source and its texts, both digests and the combined digest, and the identity
// values that are known placeholders (which explain why two machines share a fingerprint; they
// are hashed as they are).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.h"
#include "exit_status.h"
#include "fingerprint/fingerprint_computation.h"
#include "fingerprint/fingerprint_explanation.h"
#include "fingerprint/hardware_fingerprint.h"
#include "frame/error_names.h"
#include "frame/text_conversion.h"
#include "identity_fields.h"
#ifndef _WIN32
#include "platform/posix/disk_identify.h"
#include "platform/posix/sysfs_disk.h"
#endif
#include "quoted_text.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

// The capture command looks this command up by this name and runs it with its flag set; under
// another name, capture would stop with a ToolError.
constexpr char kName[] = "fingerprint";
constexpr char kExplainFlag[] = "--explain";

// This array and the two below are indexed by the same source number, which is also the index into
// the computation's status array and its `used`. A new or moved source has to change in all three
// and in `traces` in Smbios. These names are also what the table code compares with to tell the
// sources apart.
constexpr const char* kSourceMembers[fingerprint::kSmbiosSourceCount] = {"firmware_table", "physical_memory",
                                                                         "identity_driver"};
constexpr const char* kSourceRows[fingerprint::kSmbiosSourceCount] = {"firmware table", "physical memory",
                                                                      "identity driver"};
constexpr const char* kSourceCalls[fingerprint::kSmbiosSourceCount] = {
    "GetSystemFirmwareTable('RSMB')", "\\Device\\PhysicalMemory", "service vtxHWID, device \\\\.\\VtxHWID"};

// An empty span counts as all zero; Run passes halves of 16 bytes.
bool AllZero(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes)
    if (byte != 0) return false;
  return true;
}

ordered_json Digests(const fingerprint::HardwareFingerprint& parts, const fingerprint::Md5Digest& combined,
                     bool disk_input, bool firmware_input) {
  // The fingerprint is two 16-byte digests end to end, disk first and firmware second, so its 64
  // hexadecimal digits are disk_digest followed by firmware_digest. The combined digest comes in
  // separately. The two input flags are the caller's, because the plain and the explained run
  // learn them in different ways.
  const std::span<const std::uint8_t> bytes(parts);
  return {{"fingerprint", fingerprint::HexText(parts)},
          {"disk_digest", fingerprint::HexText(bytes.first(16))},
          {"firmware_digest", fingerprint::HexText(bytes.last(16))},
          {"combined_digest", fingerprint::HexText(combined)},
          {"disk_input", disk_input},
          {"firmware_input", firmware_input}};
}

// A step's status, null when the step was not reached.
ordered_json Status(platform::Status status, platform::Status not_reached) {
  // `not_reached` is a marker value and no Windows error; as null it cannot be taken for a status
  // by whoever reads the document.
  return status == not_reached ? ordered_json() : ordered_json(status);
}

ordered_json StepText(platform::Status status, platform::Status not_reached, const std::u16string& text) {
  return {{"status", Status(status, not_reached)},
          {"text", status == platform::kErrorSuccess ? ordered_json(tools::WideTextBytes(text)) : ordered_json()}};
}

ordered_json SystemDisk(const fingerprint::FingerprintComputation& c) {
  const fingerprint::SystemDiskSteps& s = c.system_disk_steps;
  constexpr platform::Status kNot = fingerprint::SystemDiskSteps::kNotReached;
  return {{"status", c.system_disk_status},
          {"disk_number", c.disk_number},
          {"steps",
           {{"system_directory", StepText(s.system_directory_status, kNot, s.system_directory)},
            {"volume_path", StepText(s.volume_path_status, kNot, s.volume_path)},
            {"volume_name", StepText(s.volume_name_status, kNot, s.volume_name)},
            {"open",
             {{"status", Status(s.open_status, kNot)},
              {"path", s.open_status == kNot ? ordered_json() : ordered_json(tools::WideTextBytes(s.opened))}}},
            {"device_number", {{"status", Status(s.device_number_status, kNot)}}}}}};
}

ordered_json DiskReaders(const fingerprint::FingerprintComputation& c) {
  ordered_json readers = ordered_json::array();
  // Readers are listed by index without gaps, failed ones included, since the storage query's
  // entry is found by its index below.
  for (std::size_t i = 0; i < fingerprint::kDiskReaderCount; ++i)
    readers.push_back(
        {{"name", fingerprint::kDiskReaders[i].name},
         {"status", c.reader_status[i]},
         {"text", c.reader_status[i] == platform::kErrorSuccess ? ordered_json(c.reader_texts[i]) : ordered_json()},
         {"votes", c.vote.votes[i]}});
  // The storage query's serial as the descriptor holds it; before Windows 8 the text above is
  // its decoded form.
  const fingerprint::StorageQueryTrace& query = c.storage_query;
  // A reference into the array, taken once the loop is done; adding another reader after this
  // point could move the entries and leave it dangling.
  ordered_json& storage_query = readers[fingerprint::kStorageQueryReader];
  storage_query["raw_text"] = query.reached ? ordered_json(query.raw) : ordered_json();
  // False, not null, when the query was not reached, because the table reads this member as a
  // bool.
  storage_query["decoded"] = query.reached && query.decoded;
  storage_query["serial_offset"] = query.reached ? ordered_json(query.serial_offset) : ordered_json();
  return readers;
}

ordered_json Hex(std::uint64_t value, int digits) {
  // Room for 0x, the 16 digits of the largest 64-bit value and the closing NUL. `digits` is a
  // least width: 0x12 with 4 gives 0x0012, and a longer value is not cut.
  char text[19] = {};
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Where each source looked: null for a source that got nowhere worth showing.
ordered_json FirmwareTableFound(const fingerprint::RsmbHeaderTrace& t) {
  if (!t.reached) return nullptr;
  return {
      {"answer_size", t.answer_size},   {"calling_method", t.calling_method}, {"major", t.major}, {"minor", t.minor},
      {"dmi_revision", t.dmi_revision}, {"table_length", t.table_length}};
}

ordered_json PhysicalMemoryFound(const fingerprint::PhysicalMemoryTrace& t) {
  if (!t.opened) return nullptr;
  // Stored unsigned, so that a failure reads as the familiar code: 0xC0000022 is 3221225506 in the
  // document and not a negative number. The table code casts it back to a signed value to tell
  // failure from success.
  const auto nt = static_cast<std::uint32_t>(t.open_status);
  ordered_json trace{{"open_ntstatus", nt}, {"open_ntstatus_text", DescribeNtStatus(t.open_status)}};
  // The six members below are null together or filled together. The table tests
  // entry_point_address alone and then reads the rest as numbers, so they have to stay tied to
  // this one condition.
  const bool found = t.entry_found;
  trace["entry_point_address"] = found ? ordered_json(t.entry_address) : ordered_json();
  trace["entry_point_length"] = found ? ordered_json(t.entry_length) : ordered_json();
  trace["table_address"] = found ? ordered_json(t.table_address) : ordered_json();
  trace["table_length"] = found ? ordered_json(t.table_length) : ordered_json();
  trace["mapped_address"] = found ? ordered_json(t.mapped_address) : ordered_json();
  trace["mapped_size"] = found ? ordered_json(t.mapped_size) : ordered_json();
  return trace;
}

ordered_json IdentityDriverFound(const fingerprint::DriverReplyTrace& t) {
  // There are two stages: a probe gives the first three members, and a reply fills the other four.
  // Those four depend on `replied` alone, which lets the table test table_offset for all of them.
  if (!t.probed) return nullptr;
  return {{"probe_status", t.probe_status},
          {"probe_returned", t.probe_returned},
          {"reply_size", t.reply_size},
          {"table_offset", t.replied ? ordered_json(t.table_offset) : ordered_json()},
          {"table_length", t.replied ? ordered_json(t.table_length) : ordered_json()},
          {"major", t.replied ? ordered_json(t.major) : ordered_json()},
          {"minor", t.replied ? ordered_json(t.minor) : ordered_json()}};
}

ordered_json OptionalText(const std::optional<std::string>& text) {
  return text ? ordered_json(*text) : ordered_json();
}

ordered_json MemoryDevices(const std::vector<fingerprint::MemoryDeviceStrings>& devices) {
  // The order of the devices is kept, as the table tells its reader that their strings are
  // concatenated in the order shown.
  ordered_json list = ordered_json::array();
  for (const fingerprint::MemoryDeviceStrings& device : devices)
    list.push_back({{"handle", device.handle},
                    {"part_number", OptionalText(device.part_number)},
                    {"serial_number", OptionalText(device.serial_number)},
                    {"asset_tag", OptionalText(device.asset_tag)}});
  return list;
}

ordered_json Smbios(const fingerprint::FingerprintComputation& c) {
  const fingerprint::SmbiosSourceSteps& s = c.smbios_steps;
  // Major version in the low byte, minor in the next, build in the upper half: 0x4A65000A is 10, 0
  // and 19045, shown as 10.0.19045.
  const std::uint32_t version = s.windows_version;
  ordered_json sources = ordered_json::array();
  // Listed in the order of kSourceMembers, since the loop below pairs names, statuses and traces
  // by index.
  const ordered_json traces[fingerprint::kSmbiosSourceCount] = {FirmwareTableFound(s.trace.firmware_table),
                                                                PhysicalMemoryFound(s.trace.physical_memory),
                                                                IdentityDriverFound(s.trace.identity_driver)};
  for (int i = 0; i < fingerprint::kSmbiosSourceCount; ++i)
    sources.push_back(
        {{"name", kSourceMembers[i]},
         {"status", Status(s.status[static_cast<std::size_t>(i)], fingerprint::SmbiosSourceSteps::kNotTried)},
         {"found", traces[i]}});
  // Guards the index into kSourceMembers; a negative `used` means that no source served. Source,
  // version and table length are then null together, and the table relies on this when it tests
  // the source alone.
  const bool used = s.used >= 0 && s.used < fingerprint::kSmbiosSourceCount;
  return {{"windows_version",
           {{"major", version & 0xFF},
            {"minor", (version >> 8) & 0xFF},
            {"build", version >> 16},
            {"text", std::to_string(version & 0xFF) + "." + std::to_string((version >> 8) & 0xFF) + "." +
                         std::to_string(version >> 16)}}},
          {"status", c.identity.status},
          {"source", used ? ordered_json(kSourceMembers[s.used]) : ordered_json()},
          {"version", used ? ordered_json(std::to_string(s.major) + "." + std::to_string(s.minor)) : ordered_json()},
          {"table_length", used ? ordered_json(s.table_length) : ordered_json()},
          {"sources", std::move(sources)},
          {"memory_devices", MemoryDevices(s.memory_devices)}};
}

ordered_json Explanation(const fingerprint::FingerprintExplanation& e) {
  // A negative winner means that no reader's serial was chosen. The disk_serial entry then has a
  // null reader and 0 votes, and neither the reader names nor the votes are indexed with it.
  const fingerprint::FingerprintComputation& c = e.computation;
  return {
      {"system_disk", SystemDisk(c)},
      {"disk_readers", DiskReaders(c)},
      {"disk_serial",
       {{"text", c.disk_serial},
        {"reader", c.vote.winner >= 0 ? ordered_json(fingerprint::kDiskReaders[c.vote.winner].name) : ordered_json()},
        {"votes", c.vote.winner >= 0 ? c.vote.votes[static_cast<std::size_t>(c.vote.winner)] : 0}}},
      {"smbios", Smbios(c)},
      {"identity", IdentityDocument(c.identity, c.smbios_steps.major, c.smbios_steps.minor)},
      {"placeholders", PlaceholdersDocument(e.placeholders)}};
}

// The human table, from the same document.

std::string Text(const ordered_json& value) {
  // An empty text shows as a pair of quotation marks and a missing one as (none), so the two can
  // be told apart.
  return value.is_string() ? tools::Quoted(value.get_ref<const std::string&>()) : std::string("(none)");
}

std::string Outcome(const ordered_json& status) {
  // Null has to be answered first, because converting it to a number would throw.
  if (status.is_null()) return "not reached";
  return status.get<std::uint32_t>() == 0 ? "ok" : ErrorText(status);
}

std::string Number(const ordered_json& value) { return value.dump(); }
// Throws on null, so callers test the trace for null members before they come here.
std::string HexNumber(const ordered_json& value, int digits) { return Hex(value.get<std::uint64_t>(), digits); }

// The rows under a source that say where it looked.
void AppendSourceTrace(std::string& table, const std::string& source, const ordered_json& found) {
  if (found.is_null()) return;
  // The names are those of kSourceMembers, and the last branch takes whatever is not one of the
  // first two, today the identity driver. A fourth source would need a branch of its own, or its
  // trace would be read with the wrong member names.
  if (source == "firmware_table") {
    AppendRow(table, "    RSMB header",
              "calling method " + Number(found["calling_method"]) + ", SMBIOS " + Number(found["major"]) + "." +
                  Number(found["minor"]) + ", DMI revision " + Number(found["dmi_revision"]) + ", table length " +
                  Number(found["table_length"]) + ", answer of " + Number(found["answer_size"]) + " bytes");
  } else if (source == "physical_memory") {
    // A failed open is shown on the source's row, beside the status it becomes.
    if (static_cast<std::int32_t>(found["open_ntstatus"].get<std::uint32_t>()) >= 0)
      AppendRow(table, "    NtOpenSection", found["open_ntstatus_text"].get<std::string>());
    // Independent of the open's row: the section can open without an entry point being found, and
    // then that row stands alone.
    if (!found["entry_point_address"].is_null()) {
      AppendRow(
          table, "    entry point",
          "at " + HexNumber(found["entry_point_address"], 5) + ", " + Number(found["entry_point_length"]) + " bytes");
      AppendRow(table, "    structure table",
                "at " + HexNumber(found["table_address"], 8) + ", " + Number(found["table_length"]) +
                    " bytes, mapped from " + HexNumber(found["mapped_address"], 8) + " for " +
                    Number(found["mapped_size"]) + " bytes");
    }
  } else {
    // Shown for a driver that was probed, even if the probe failed, as Outcome puts the error's
    // name and message into the row. The reply row follows when there was a reply, and gives the
    // table's place as a sum: an offset of 32 shows as "12 + 32".
    AppendRow(table, "    size probe",
              "reply size " + Number(found["reply_size"]) + ", " + Number(found["probe_returned"]) +
                  " bytes returned with " + Outcome(found["probe_status"]));
    if (!found["table_offset"].is_null())
      AppendRow(table, "    reply",
                "table at 12 + " + Number(found["table_offset"]) + ", " + Number(found["table_length"]) +
                    " bytes, SMBIOS " + Number(found["major"]) + "." + Number(found["minor"]) +
                    " in the entry point at 12");
  }
}

std::string DeviceText(const ordered_json& value) { return value.is_null() ? std::string("(none)") : Text(value); }

void AppendMemoryDevices(std::string& table, const ordered_json& devices, const ordered_json& placeholders) {
  if (devices.empty()) return;
  table += "memory devices (concatenated below in this order)\n";
  // For each string, its member in the device's entry, its label in the table and the field name
  // under which its placeholder note is looked up.
  static constexpr const char* kStrings[][3] = {{"part_number", "part number", "memory_part_numbers"},
                                                {"serial_number", "serial number", "memory_serial_numbers"},
                                                {"asset_tag", "asset tag", "memory_asset_tags"}};
  for (const ordered_json& device : devices) {
    // The handle goes along with the field name, since several devices have the same three fields
    // and a note belongs to one of them.
    const std::uint16_t handle = device["handle"].get<std::uint16_t>();
    table += "  handle " + HexNumber(device["handle"], 4) + "\n";
    for (const auto& names : kStrings)
      AppendRow(table, std::string("    ") + names[1],
                DeviceText(device[names[0]]) + DevicePlaceholderNote(placeholders, names[2], handle));
  }
}

void AppendStep(std::string& table, const char* row, const ordered_json& step, const char* text_member = "text") {
  std::string shown = Outcome(step["status"]);
  // The device number step has no text member at all, and reading an absent member of a const
  // object is undefined, so contains comes first. A failed text step has the member as null and
  // shows its status alone.
  if (step.contains(text_member) && step[text_member].is_string()) shown += "  " + Text(step[text_member]);
  AppendRow(table, row, shown);
}

std::string DigestRow(const ordered_json& document, const char* digest, const char* input, const char* without) {
  // The digest is printed even when it had no input; the remark then says that its zeros stand for
  // a missing value and are not the result of a hash.
  return document[digest].get<std::string>() +
         (document[input].get<bool>() ? std::string() : std::string("  (no input: ") + without + ")");
}

// The disk half: the system disk and its lookup, each reader's answer, the vote, the digest.
void AppendDiskExplanation(std::string& table, const ordered_json& document) {
  const ordered_json& e = document["explanation"];
  const ordered_json& placeholders = e["placeholders"];
  const ordered_json& disk = e["system_disk"];
  const ordered_json& steps = disk["steps"];
  AppendRow(table, "system disk",
            disk["status"].get<std::uint32_t>() == 0
                ? "disk " + disk["disk_number"].dump()
                : "disk 0 (the lookup failed with " + ErrorText(disk["status"]) + ")");
  AppendStep(table, "  GetSystemDirectoryW", steps["system_directory"]);
  AppendStep(table, "  GetVolumePathNameW", steps["volume_path"]);
  AppendStep(table, "  GetVolumeNameForVolumeMountPointW", steps["volume_name"]);
  AppendStep(table, "  CreateFileW", steps["open"], "path");
  AppendStep(table, "  IOCTL_STORAGE_GET_DEVICE_NUMBER", steps["device_number"]);

  table += "disk readers (disk " + disk["disk_number"].dump() + ")\n";
  for (const ordered_json& reader : e["disk_readers"]) {
    std::string shown = Outcome(reader["status"]);
    if (reader["text"].is_string())
      shown += "  " + Text(reader["text"]) +
               (reader["votes"].get<int>() > 0 ? "  " + reader["votes"].dump() + " vote(s)" : "");
    AppendRow(table, "  " + reader["name"].get<std::string>(), shown);
    if (reader.contains("decoded") && reader["decoded"].get<bool>())
      AppendRow(table, "    descriptor text",
                Text(reader["raw_text"]) + "  (at offset " + Number(reader["serial_offset"]) +
                    ", before Windows 8 decoded into the text above)");
  }
  const ordered_json& serial = e["disk_serial"];
  AppendRow(table, "disk serial",
            serial["reader"].is_null()
                ? std::string("(none: no reader gave a serial)")
                : Text(serial["text"]) + "  (" + serial["reader"].get<std::string>() + ", " + serial["votes"].dump() +
                      " of " + std::to_string(fingerprint::kDiskReaderCount) + " votes)" +
                      PlaceholderNote(placeholders, "disk_serial"));
  AppendRow(table, "disk digest", DigestRow(document, "disk_digest", "disk_input", "no disk serial, 16 zero bytes"));
}

// Where the SMBIOS table came from: the source used, then each source tried.
void AppendSmbiosSources(std::string& table, const ordered_json& smbios) {
  AppendRow(table, "windows version", smbios["windows_version"]["text"].get<std::string>());
  if (smbios["source"].is_null()) {
    AppendRow(table, "smbios source", "none: every source failed, last with " + ErrorText(smbios["status"]));
  } else {
    std::size_t used = 0;
    for (std::size_t i = 0; i < fingerprint::kSmbiosSourceCount; ++i)
      if (smbios["source"] == kSourceMembers[i]) used = i;
    AppendRow(table, "smbios source",
              std::string(kSourceRows[used]) + " (" + kSourceCalls[used] + "), SMBIOS " +
                  smbios["version"].get<std::string>() + ", " + smbios["table_length"].dump() + " bytes");
  }
  for (std::size_t i = 0; i < fingerprint::kSmbiosSourceCount; ++i) {
    const ordered_json& status = smbios["sources"][i]["status"];
    const ordered_json& found = smbios["sources"][i]["found"];
    std::string shown = status.is_null()                   ? std::string("not tried")
                        : status.get<std::uint32_t>() == 0 ? std::string("ok")
                                                           : ErrorText(status);
    if (found.contains("open_ntstatus") && static_cast<std::int32_t>(found["open_ntstatus"].get<std::uint32_t>()) < 0)
      shown += "  (NtOpenSection answered " + found["open_ntstatus_text"].get<std::string>() + ")";
    AppendRow(table, std::string("  ") + kSourceRows[i], shown);
    AppendSourceTrace(table, kSourceMembers[i], smbios["sources"][i]["found"]);
  }
}

void AppendExplanation(std::string& table, const ordered_json& document) {
  const ordered_json& e = document["explanation"];
  const ordered_json& placeholders = e["placeholders"];
  AppendDiskExplanation(table, document);
  const ordered_json& smbios = e["smbios"];
  AppendSmbiosSources(table, smbios);
  AppendMemoryDevices(table, smbios["memory_devices"], placeholders);
  table += "identity (hashed in this order)\n";
  AppendIdentityRows(table, e["identity"], placeholders);
  AppendRow(table, "firmware digest",
            DigestRow(document, "firmware_digest", "firmware_input", "no SMBIOS table, 16 zero bytes"));
  AppendRow(table, "combined digest",
            document["combined_digest"].get<std::string>() + "  (MD5 of the 32 fingerprint bytes)");
  AppendRow(table, "placeholders",
            placeholders.empty() ? std::string("none")
                                 : std::to_string(placeholders.size()) +
                                       ", marked above: values firmware or disk makers leave in place of an identity, "
                                       "hashed as they are");
}

std::string Table(const ordered_json& document) {
  std::string table;
  if (document["explanation"].is_null()) return document["fingerprint"].get<std::string>() + "\n";
  const ordered_json& machine = document["machine"];
  AppendRow(table, "machine",
            machine["emulated"].get<bool>() ? Text(machine["folder"]) + " (emulated)" : "this system");
  AppendRow(table, "fingerprint", document["fingerprint"].get<std::string>());
  AppendExplanation(table, document);
  return table;
}

#ifndef _WIN32
// The Linux port's disk: why it gave no serial or no IDENTIFY block, which its Windows error codes
// cannot say.
void SayWhyTheLinuxDiskGaveLess() {
  const platform::posix::SystemDiskSerial disk = platform::posix::ReadSystemDiskSerial("/");
  if (!disk.serial)
    std::fprintf(stderr, "gamification-inspect: the system disk: %s\n", tools::Escaped(disk.why).c_str());
  if (disk.disk.empty()) return;
  const platform::posix::DiskIdentify identify =
      platform::posix::ReadDiskIdentify("/", disk, platform::posix::KernelPassThrough());
  if (!identify.block)
    std::fprintf(stderr,
                 "gamification-inspect: the system disk's IDENTIFY block (the SMART and SCSI miniport readers): "
                 "%s\n",
                 tools::Escaped(identify.why).c_str());
}
#endif

int Run(const CommandContext& context) {
  ordered_json document{{"machine", MachineJson()}};
  if (context.flag) {
    const fingerprint::FingerprintExplanation explanation = fingerprint::ExplainHardwareFingerprint();
    const fingerprint::FingerprintComputation& c = explanation.computation;
    document.update(Digests(c.parts, c.combined, c.disk_input, c.firmware_input));
    document["explanation"] = Explanation(explanation);
  } else {
    fingerprint::HardwareFingerprint parts{};
    fingerprint::Md5Digest combined{};
    fingerprint::GetHardwareFingerprint(&combined, &parts);
    // A digest without input is zero; the digest of any input is practically never.
    const std::span<const std::uint8_t> bytes(parts);
    document.update(Digests(parts, combined, !AllZero(bytes.first(16)), !AllZero(bytes.last(16))));
    document["explanation"] = nullptr;
  }
#ifndef _WIN32
  if (context.flag && !document["machine"]["emulated"].get<bool>()) SayWhyTheLinuxDiskGaveLess();
#endif
  if (!document["disk_input"].get<bool>() && !document["firmware_input"].get<bool>())
    std::fprintf(stderr,
                 "gamification-inspect: no disk serial and no SMBIOS table were found: the setup information "
                 "sends these 64 zeros, and the module asks again at its next collection%s\n",
                 context.flag ? "" : " (--explain shows each source)");
  WriteAnswer(context, kName, document, Table(document));
  return tools::kExitOk;
}

// The values follow the order of Command's members. The two zeros allow no arguments, and the flag
// after Run is what reaches it as context.flag.
const CommandRegistration kRegistration{
    Command{kName, "",
            "the hardware fingerprint; --explain: where each part came from (system disk,\n"
            "                    disk readers and vote, where the firmware table was found, each memory\n"
            "                    device's strings, digests), placeholder identities marked",
            0, 0, &Run, kExplainFlag}};

}  // namespace
}  // namespace vtx::inspect
