#include "fingerprint/fingerprint_explanation.h"

#include <algorithm>
#include <string_view>

#include "fingerprint/md5.h"
#include "fingerprint/smbios_sources.h"

namespace vtx::fingerprint {
namespace {

// Texts firmware and disk makers leave in place of an identity. A value made only of these
// (memory fields concatenate one per device) is a placeholder.
constexpr std::string_view kPlaceholderTexts[] = {
    "To Be Filled By O.E.M.", "Default string", "System Serial Number", "Chassis Serial Number",
    "Base Board Serial Number", "Not Specified", "Not Applicable", "Not Available", "Unknown", "None",
    "N/A", "O.E.M.", "OEM", "Default", "Serial Number", "Asset Tag", "No Asset Tag", "No Asset Information",
    "Asset-1234567890", "0123456789", "123456789", "1234567890", "Invalid", "Empty"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return Lower(a) == Lower(b); });
}

bool OnlyPlaceholderTexts(std::string_view text) {
  while (!text.empty()) {
    // The longest known text first, so that "No Asset Tag" is not read as "None" plus rest.
    std::size_t taken = 0;
    for (const std::string_view known : kPlaceholderTexts)
      if (known.size() > taken && StartsWithNoCase(text, known)) taken = known.size();
    if (taken == 0) return false;
    text.remove_prefix(taken);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return true;
}

std::optional<std::string> PlaceholderReason(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (OnlyPlaceholderTexts(text)) return "a text firmware makers leave in place of a value";
  if (text.size() >= 2 && std::all_of(text.begin(), text.end(), [&](char c) { return c == text.front(); }))
    return "one character repeated";
  return std::nullopt;
}

template <std::size_t N>
bool AllBytes(const std::array<std::uint8_t, N>& bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == value; });
}

}  // namespace

std::vector<PlaceholderFlag> FindPlaceholders(const std::string& disk_serial, const SmbiosIdentity& identity) {
  std::vector<PlaceholderFlag> flags;
  if (const auto reason = PlaceholderReason(disk_serial)) flags.push_back({"disk serial", disk_serial, *reason});
  for (const NamedText& text : FingerprintTexts(identity))
    if (const auto reason = PlaceholderReason(*text.text)) flags.push_back({text.name, *text.text, *reason});
  if (identity.status == platform::kErrorSuccess) {
    if (AllBytes(identity.system_uuid, 0x00))
      flags.push_back({"system UUID", HexText(identity.system_uuid), "all zero: no UUID, or none set"});
    else if (AllBytes(identity.system_uuid, 0xFF))
      flags.push_back({"system UUID", HexText(identity.system_uuid), "all FF: the UUID is not set"});
    if (AllBytes(identity.processor_id, 0x00))
      flags.push_back({"processor ID", HexText(identity.processor_id), "all zero: no processor ID"});
  }
  return flags;
}

FingerprintExplanation ExplainHardwareFingerprint() {
  FingerprintExplanation explanation;
  explanation.computation = ComputeHardwareFingerprintLocked();
  explanation.fingerprint = HexText(explanation.computation.parts);
  explanation.combined = HexText(explanation.computation.combined);
  explanation.placeholders = FindPlaceholders(explanation.computation.disk_serial, explanation.computation.identity);
  return explanation;
}

std::optional<SmbiosFileReport> ReadSmbiosFile(std::span<const std::uint8_t> bytes, std::string& error) {
  std::string reason;
  const std::optional<platform::portable::FirmwareTableFile> file =
      platform::portable::ReadFirmwareTableFile(bytes, reason);
  if (!file) {
    error = reason;
    return std::nullopt;
  }
  RawSmbiosTable table;
  const platform::Status status = ParseRsmbAnswer(file->rsmb, table);
  if (status != platform::kErrorSuccess) {
    error = file->rsmb.size() > 1 && file->rsmb[1] < 2
                ? "reports SMBIOS " + std::to_string(file->rsmb[1]) + "." + std::to_string(file->rsmb[2]) +
                      ", which the fingerprint does not read (it needs 2.0 or later)"
                : "holds a table that does not lie inside it";
    return std::nullopt;
  }
  SmbiosFileReport report;
  report.layout = file->layout;
  report.major = table.major;
  report.minor = table.minor;
  report.table_length = table.length;
  for (const std::size_t structure : ListSmbiosStructures(table.copy(), table.length))
    report.structure_types.push_back(table.bytes[structure]);
  ExtractSmbiosIdentity(table, report.identity);
  const std::string input = FirmwareDigestInput(report.identity);
  report.firmware_digest = Md5Of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()),
                                                               input.size()));
  report.placeholders = FindPlaceholders({}, report.identity);
  return report;
}

}  // namespace vtx::fingerprint
