// The support tool's firmware table file reader: a refused file says why; an accepted one
// yields an 'RSMB' answer whose table the module's parser takes (or refuses only for its
// version), and reading that answer back as a file gives it unchanged.
#include <string>

#include "fingerprint/smbios_sources.h"
#include "fingerprint/smbios_table.h"
#include "fuzz_check.h"
#include "platform/device_layouts.h"
#include "platform/portable/firmware_table_file.h"

namespace portable = vtx::platform::portable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const auto file = portable::ReadFirmwareTableFile(vtx::fuzz::Bytes(data, size), reason);
  if (!file) {
    FUZZ_CHECK(!reason.empty());
    return 0;
  }
  const auto& rsmb = file->rsmb;
  FUZZ_CHECK(rsmb.size() >= vtx::platform::kRsmbHeaderSize);
  vtx::fingerprint::RawSmbiosTable table;
  const auto status = vtx::fingerprint::ParseRsmbAnswer(rsmb, table);
  FUZZ_CHECK(status == 0 || status == 1816);
  if (status == 0) FUZZ_CHECK(table.length <= rsmb.size() - vtx::platform::kRsmbHeaderSize);

  std::string again_reason;
  const auto again = portable::ReadFirmwareTableFile(rsmb, again_reason);
  if (again) {
    FUZZ_CHECK(again->layout == portable::FirmwareTableLayout::kRsmbAnswer);
    FUZZ_CHECK(again->rsmb == rsmb);
  } else {
    // Only an answer the dump made with a version the 'RSMB' check refuses may be refused.
    FUZZ_CHECK(file->layout == portable::FirmwareTableLayout::kEntryPointDump);
    FUZZ_CHECK(!again_reason.empty());
  }
  return 0;
}
