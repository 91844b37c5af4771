#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fingerprint/fingerprint_computation.h"
#include "fingerprint/hex_text.h"
#include "platform/portable/firmware_table_file.h"

namespace vtx::fingerprint {

// An identity value that is a known placeholder of firmware or disk makers rather than an
// identity: two machines with the same placeholders share that part of the fingerprint.
struct PlaceholderFlag {
  std::string field;   // "system serial number", "system UUID", "disk serial", ...
  std::string value;   // as read (hexadecimal for the UUID and the processor ID)
  std::string reason;  // why it is taken for a placeholder
};

// Where each part of the fingerprint came from: one fresh computation, exactly as
// GetHardwareFingerprint's first one (it queries every source again, under the fingerprint lock,
// and leaves the cache alone), with the texts the collector shows. Flags never change what is
// hashed.
struct FingerprintExplanation {
  FingerprintComputation computation;
  std::string fingerprint;  // the 64 digits as the setup information renders them
  std::string combined;     // 32 digits
  std::vector<PlaceholderFlag> placeholders;
};
FingerprintExplanation ExplainHardwareFingerprint();

// The known placeholders among a computation's disk serial and identity fields.
std::vector<PlaceholderFlag> FindPlaceholders(const std::string& disk_serial, const SmbiosIdentity& identity);

// What a firmware table file holds, as the fingerprint reads it.
struct SmbiosFileReport {
  platform::portable::FirmwareTableLayout layout = platform::portable::FirmwareTableLayout::kRsmbAnswer;
  std::uint8_t major = 0, minor = 0;
  std::size_t table_length = 0;
  std::vector<std::uint8_t> structure_types;  // every structure's type, in table order
  SmbiosIdentity identity;
  Md5Digest firmware_digest{};  // bytes 16 to 31 of the fingerprint this table gives
  std::vector<PlaceholderFlag> placeholders;
};

// Reads a firmware table file in either layout (GetSystemFirmwareTable('RSMB')'s answer or
// dmidecode --dump-bin). Nothing for an empty or truncated file, another kind of file or an
// SMBIOS version before 2.0 (which the fingerprint refuses); `error` then says what is wrong.
std::optional<SmbiosFileReport> ReadSmbiosFile(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vtx::fingerprint
