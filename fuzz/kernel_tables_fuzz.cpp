// The machine's copy of the kernel's firmware tables (firmware/smbios_entry_point and
// firmware/DMI), the input split in two at its first byte: an entry point that is refused on its
// own is refused with the table too; an accepted pair yields an 'RSMB' answer of the entry
// point's version whose table is the start of DMI, which the module's parser takes (or refuses
// only for its version).
#include <algorithm>
#include <string>

#include "fingerprint/smbios_sources.h"
#include "fingerprint/smbios_table.h"
#include "fuzz_check.h"
#include "platform/device_layouts.h"
#include "platform/portable/firmware_table_file.h"

namespace portable = vtx::platform::portable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto input = vtx::fuzz::Bytes(data + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(data[0], input.size());
  const auto entry_point = input.first(split);
  const auto table = input.subspan(split);
  std::string entry_reason;
  const bool is_entry_point = portable::IsSmbiosEntryPoint(entry_point, entry_reason);
  FUZZ_CHECK(is_entry_point == entry_reason.empty());
  std::string reason;
  const auto rsmb = portable::RsmbFromEntryPoint(entry_point, table, reason);
  if (!rsmb) {
    FUZZ_CHECK(!reason.empty());
    return 0;
  }
  FUZZ_CHECK(is_entry_point);
  FUZZ_CHECK(rsmb->size() >= vtx::platform::kRsmbHeaderSize);
  const std::size_t length = rsmb->size() - vtx::platform::kRsmbHeaderSize;
  FUZZ_CHECK(length <= table.size());
  FUZZ_CHECK(std::equal(rsmb->begin() + vtx::platform::kRsmbHeaderSize, rsmb->end(), table.begin()));
  vtx::fingerprint::RawSmbiosTable parsed;
  const auto status = vtx::fingerprint::ParseRsmbAnswer(*rsmb, parsed);
  FUZZ_CHECK(status == 0 || status == 1816);
  return 0;
}
