#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fingerprint/smbios_sources.h"
#include "fingerprint/smbios_table.h"
#include "platform/error_codes.h"

namespace vtx::fingerprint {

// The identity fields of the firmware's SMBIOS tables. Texts start empty, byte fields zero.
struct SmbiosIdentity {
  platform::Status status = platform::kErrorSuccess;  // 0 when a table was read
  std::string system_serial_number;
  std::array<std::uint8_t, 16> system_uuid{};
  std::string baseboard_serial_number;
  std::string baseboard_asset_tag;
  std::string chassis_serial_number;
  std::string chassis_asset_tag;
  std::array<std::uint8_t, 8> processor_id{};  // two 32-bit words, low word first
  std::string processor_serial_number;
  std::string processor_asset_tag;
  std::string memory_part_numbers;    // of every memory device, concatenated
  std::string memory_serial_numbers;  // likewise
  std::string memory_asset_tags;      // likewise
  std::string battery_serial_number;
  std::string power_supply_model_part_number;
  std::string power_supply_serial_number;
  std::string power_supply_asset_tag;
};

// The sources in the order the support view lists them.
enum class SmbiosSource { kFirmwareTable = 0, kPhysicalMemory = 1, kIdentityDriver = 2 };
inline constexpr int kSmbiosSourceCount = 3;

// One memory device's three strings as the extraction fetched them, each on its own (nothing
// for a string the device does not have), with the structure's handle: the memory fields of
// SmbiosIdentity are these, concatenated in table order.
struct MemoryDeviceStrings {
  std::uint16_t handle = 0;
  std::optional<std::string> part_number;
  std::optional<std::string> serial_number;
  std::optional<std::string> asset_tag;
};

// What choosing the source came to.
struct SmbiosSourceSteps {
  static constexpr platform::Status kNotTried = 0xFFFFFFFF;
  std::uint32_t windows_version = 0;  // GetVersion's answer
  std::array<platform::Status, kSmbiosSourceCount> status{kNotTried, kNotTried, kNotTried};
  int used = -1;                      // the SmbiosSource that gave the table, or -1
  std::uint8_t major = 0, minor = 0;  // of the table used
  std::size_t table_length = 0;
  SmbiosSourceTrace trace;  // where each source tried looked
  std::vector<MemoryDeviceStrings> memory_devices;
  // The handle of the first structure of each type the extraction read (1, 2, 3, 4, 22, 39).
  std::map<std::uint8_t, std::uint16_t> structure_handles;
};

// Fills `identity` (fresh) from the fields of `table` by the extraction table, with its version
// conditions; a structure or string that is missing leaves its field as it was. `devices`, when
// given, receives each memory device read, in table order.
void ExtractSmbiosIdentity(const RawSmbiosTable& table, SmbiosIdentity& identity,
                           std::vector<MemoryDeviceStrings>* devices = nullptr,
                           std::map<std::uint8_t, std::uint16_t>* handles = nullptr);

// Windows XP (5.1): physical memory, else the firmware table; if that fails, the identity
// driver. Stores the status (0, or the driver path's error) in `identity` and answers it; with a
// non-zero status nothing is extracted. `steps`, when given, receives every source's outcome.
platform::Status ReadSmbiosIdentity(SmbiosIdentity& identity, SmbiosSourceSteps* steps = nullptr);

}  // namespace vtx::fingerprint
