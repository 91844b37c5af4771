#include "fingerprint/smbios_file_report.h"

#include "fingerprint/md5.h"
#include "fingerprint/smbios_sources.h"

namespace vtx::fingerprint {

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
  ExtractSmbiosIdentity(table, report.identity, &report.memory_devices);
  const std::string input = FirmwareDigestInput(report.identity);
  report.firmware_digest =
      Md5Of(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
  report.placeholders = FindPlaceholders({}, report.identity, &report.memory_devices);
  return report;
}

}  // namespace vtx::fingerprint
