#include "platform/portable/firmware_table_file.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/portable/little_endian.h"

namespace vtx::platform::portable {
namespace {

constexpr std::string_view kAnchor3 = "_SM3_";
constexpr std::string_view kAnchorLegacy = "_DMI_";

// Entry point layouts: SMBIOS 2.x (platform/device_layouts.h), 3.x (24 bytes), legacy DMI (15).
constexpr std::size_t kEntryPoint3Size = 0x18;
constexpr std::size_t kEntryPoint3Major = 7, kEntryPoint3Minor = 8, kEntryPoint3DocRevision = 9;
constexpr std::size_t kEntryPoint3MaximumSize = 12, kEntryPoint3TableAddress = 16;
constexpr std::size_t kEntryPointLegacySize = 15;
constexpr std::size_t kEntryPointLegacyTableLength = 6, kEntryPointLegacyTableAddress = 8,
                      kEntryPointLegacyRevision = 14;

constexpr std::uint8_t kRsmbMaximumMajor = 9;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text) { return BytesAreText(bytes, 0, text); }

std::vector<std::uint8_t> Rsmb(std::uint8_t major, std::uint8_t minor, std::uint8_t revision,
                               std::span<const std::uint8_t> table) {
  std::vector<std::uint8_t> rsmb(kRsmbHeaderSize + table.size());
  rsmb[kRsmbMajor] = major;
  rsmb[kRsmbMinor] = minor;
  rsmb[kRsmbRevision] = revision;
  WriteLittleEndian32(rsmb, kRsmbLength, static_cast<std::uint32_t>(table.size()));
  std::copy(table.begin(), table.end(), rsmb.begin() + kRsmbHeaderSize);
  return rsmb;
}

struct EntryPoint {
  std::uint8_t major = 0, minor = 0, revision = 0;
  std::uint64_t table_address = 0;
  std::uint64_t table_length = 0;
  bool length_is_maximum = false;
};

std::optional<EntryPoint> ParseEntryPoint(std::span<const std::uint8_t> bytes, std::string& reason) {
  EntryPoint entry;
  if (StartsWith(bytes, kAnchor3)) {
    if (bytes.size() < kEntryPoint3Size) {
      reason = "the SMBIOS 3 entry point is truncated";
      return std::nullopt;
    }
    entry.major = bytes[kEntryPoint3Major];
    entry.minor = bytes[kEntryPoint3Minor];
    entry.revision = bytes[kEntryPoint3DocRevision];
    entry.table_length = ReadLittleEndian32(bytes, kEntryPoint3MaximumSize);
    entry.table_address = ReadLittleEndian64(bytes, kEntryPoint3TableAddress);
    entry.length_is_maximum = true;
    return entry;
  }
  if (StartsWith(bytes, kEntryPoint2Anchor)) {
    if (bytes.size() < kEntryPoint2ShortSize) {
      reason = "the SMBIOS entry point is truncated";
      return std::nullopt;
    }
    if (!StartsWith(bytes.subspan(kEntryPoint2IntermediateAt), kEntryPoint2Intermediate)) {
      reason = "the SMBIOS entry point lacks its \"_DMI_\" anchor at byte 16";
      return std::nullopt;
    }
    entry.major = bytes[kEntryPoint2Major];
    entry.minor = bytes[kEntryPoint2Minor];
    entry.revision = bytes.size() > kEntryPoint2DmiRevision ? bytes[kEntryPoint2DmiRevision] : 0;
    entry.table_length = ReadLittleEndian16(bytes, kEntryPoint2TableLength);
    entry.table_address = ReadLittleEndian32(bytes, kEntryPoint2TableAddress);
    return entry;
  }
  if (StartsWith(bytes, kAnchorLegacy)) {
    if (bytes.size() < kEntryPointLegacySize) {
      reason = "the DMI entry point is truncated";
      return std::nullopt;
    }
    const std::uint8_t bcd = bytes[kEntryPointLegacyRevision];
    entry.major = static_cast<std::uint8_t>(bcd >> 4);
    entry.minor = static_cast<std::uint8_t>(bcd & 0x0F);
    entry.table_length = ReadLittleEndian16(bytes, kEntryPointLegacyTableLength);
    entry.table_address = ReadLittleEndian32(bytes, kEntryPointLegacyTableAddress);
    return entry;
  }
  reason = "has no SMBIOS entry point (\"_SM_\", \"_SM3_\" or \"_DMI_\")";
  return std::nullopt;
}

bool TableTooLong(std::uint64_t length, std::string& reason) {
  if (length <= kMostSmbiosTableBytes) return false;
  reason = "holds a table of " + std::to_string(length) + " bytes, more than a firmware table may have (" +
           std::to_string(kMostSmbiosTableBytes) + ")";
  return true;
}

}  // namespace

bool IsSmbiosEntryPoint(std::span<const std::uint8_t> entry_point, std::string& reason) {
  return ParseEntryPoint(entry_point, reason).has_value();
}

std::optional<std::vector<std::uint8_t>> RsmbFromEntryPoint(std::span<const std::uint8_t> entry_point,
                                                            std::span<const std::uint8_t> table, std::string& reason) {
  const std::optional<EntryPoint> entry = ParseEntryPoint(entry_point, reason);
  if (!entry) return std::nullopt;
  if (!entry->length_is_maximum && table.size() < entry->table_length) {
    reason = "the structure table is truncated: the entry point gives " + std::to_string(entry->table_length) +
             " bytes, " + std::to_string(table.size()) + " are there";
    return std::nullopt;
  }
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(entry->table_length, table.size()));
  return Rsmb(entry->major, entry->minor, entry->revision, table.first(length));
}

std::optional<FirmwareTableFile> ReadFirmwareTableFile(std::span<const std::uint8_t> bytes, std::string& reason) {
  if (bytes.empty()) {
    reason = "is empty";
    return std::nullopt;
  }
  if (StartsWith(bytes, kEntryPoint2Anchor) || StartsWith(bytes, kAnchor3) || StartsWith(bytes, kAnchorLegacy)) {
    std::string why;
    const std::optional<EntryPoint> entry = ParseEntryPoint(bytes, why);
    if (!entry) {
      reason = "is a firmware table dump, but " + why;
      return std::nullopt;
    }
    // A dump holds the table at the offset its entry point gives as the table's address
    // (dmidecode --dump-bin rewrites it to 32).
    if (entry->table_address > bytes.size()) {
      reason = "is a firmware table dump, but its table address " + std::to_string(entry->table_address) +
               " lies beyond the file's " + std::to_string(bytes.size()) + " bytes";
      return std::nullopt;
    }
    const auto table = bytes.subspan(static_cast<std::size_t>(entry->table_address));
    std::optional<std::vector<std::uint8_t>> rsmb = RsmbFromEntryPoint(bytes, table, why);
    if (!rsmb) {
      reason = "is a firmware table dump, but " + why;
      return std::nullopt;
    }
    if (TableTooLong(rsmb->size() - kRsmbHeaderSize, reason)) return std::nullopt;
    return FirmwareTableFile{FirmwareTableLayout::kEntryPointDump, std::move(*rsmb)};
  }
  const bool header_fits = bytes.size() >= kRsmbHeaderSize;
  if (header_fits && bytes[0] <= 1 && bytes[1] >= 1 && bytes[1] <= kRsmbMaximumMajor) {
    const std::uint64_t length = ReadLittleEndian32(bytes, 4);
    const std::size_t after = bytes.size() - kRsmbHeaderSize;
    if (length > after) {
      reason = "is truncated: its 'RSMB' header gives a table of " + std::to_string(length) + " bytes, " +
               std::to_string(after) + " follow";
      return std::nullopt;
    }
    if (TableTooLong(length, reason)) return std::nullopt;
    const auto rest = bytes.subspan(kRsmbHeaderSize + static_cast<std::size_t>(length));
    if (length > 0 && std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; })) {
      return FirmwareTableFile{
          FirmwareTableLayout::kRsmbAnswer,
          std::vector<std::uint8_t>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(rest.size()))};
    }
  }
  reason = header_fits ? "is neither a GetSystemFirmwareTable('RSMB') answer nor a dmidecode --dump-bin file"
                       : "is too short for a firmware table (" + std::to_string(bytes.size()) + " bytes)";
  return std::nullopt;
}

}  // namespace vtx::platform::portable
