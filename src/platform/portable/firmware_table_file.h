#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/device_layouts.h"

namespace vtx::platform::portable {

// The longest structure table a firmware table file may hold. An SMBIOS 3 table may in principle
// be 4 GiB long; real ones have a few KiB. Far more than any firmware holds, and a bound for an
// endless device (/dev/zero) or a file of another kind given by mistake. Every reader of such
// files (the emulated machine's firmware, the support tool's smbios command, the Linux kernel's
// copy) takes a table of exactly this length and refuses one byte more.
inline constexpr std::size_t kMostSmbiosTableBytes = 16u << 20;
// How much of a firmware table file is read at most: the longest table and room for its header or
// entry point and what a dump puts before the table.
inline constexpr std::size_t kMostFirmwareTableFileBytes = kMostSmbiosTableBytes + (64u << 10);

enum class FirmwareTableLayout {
  kRsmbAnswer,      // GetSystemFirmwareTable('RSMB')'s answer, as it is
  kEntryPointDump,  // an SMBIOS entry point followed by its table (dmidecode --dump-bin)
};

struct FirmwareTableFile {
  FirmwareTableLayout layout = FirmwareTableLayout::kRsmbAnswer;
  std::vector<std::uint8_t> rsmb;  // in the 'RSMB' answer layout, whichever layout the file had
};

// The 'RSMB' answer made of an SMBIOS entry point ("_SM_", "_SM3_" or the legacy "_DMI_") and
// the structure table it describes (what Linux gives in /sys/firmware/dmi/tables). Nothing when
// the entry point is none of those or too short; `reason` then says why. A table longer than the
// entry point says is cut to its length; a 3.x table, whose entry point gives only a maximum, is
// taken as long as it is, up to that maximum.
std::optional<std::vector<std::uint8_t>> RsmbFromEntryPoint(std::span<const std::uint8_t> entry_point,
                                                            std::span<const std::uint8_t> table, std::string& reason);

// Whether `entry_point` is an SMBIOS entry point RsmbFromEntryPoint takes; `reason` says why not.
bool IsSmbiosEntryPoint(std::span<const std::uint8_t> entry_point, std::string& reason);

// A firmware table file in either layout, told apart by its content: a dump starts with an entry
// point anchor, an 'RSMB' answer with a calling-method flag of 0 or 1, a major version from 1 to
// 9 and a table length that matches the bytes after the header (zero bytes may follow). Nothing
// for an empty file, a truncated one, a table longer than kMostSmbiosTableBytes or anything else;
// `reason` then says what is wrong.
std::optional<FirmwareTableFile> ReadFirmwareTableFile(std::span<const std::uint8_t> bytes, std::string& reason);

}  // namespace vtx::platform::portable
