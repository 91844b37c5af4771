#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fingerprint/fingerprint_explanation.h"
#include "platform/portable/firmware_table_file.h"

namespace vtx::fingerprint {

// What a firmware table file holds, as the fingerprint reads it.
struct SmbiosFileReport {
  platform::portable::FirmwareTableLayout layout = platform::portable::FirmwareTableLayout::kRsmbAnswer;
  std::uint8_t major = 0, minor = 0;
  std::size_t table_length = 0;
  std::vector<std::uint8_t> structure_types;  // every structure's type, in table order
  SmbiosIdentity identity;
  std::vector<MemoryDeviceStrings> memory_devices;
  Md5Digest firmware_digest{};  // bytes 16 to 31 of the fingerprint this table gives
  std::vector<PlaceholderFlag> placeholders;
};

// Reads a firmware table file in either layout (GetSystemFirmwareTable('RSMB')'s answer or
// dmidecode --dump-bin). Nothing for an empty or truncated file, another kind of file or an
// SMBIOS version before 2.0 (which the fingerprint refuses); `error` then says what is wrong.
std::optional<SmbiosFileReport> ReadSmbiosFile(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vtx::fingerprint
