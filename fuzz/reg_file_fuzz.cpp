// The emulated machine's .reg reader: any bytes give success or an error naming a line of the
// file with a reason, never a crash; the same text in UTF-16 little-endian, as the registry
// editor writes it, gives the same answer.
#include <string>

#include "fuzz_check.h"
#include "platform/emulated/machine_text.h"
#include "platform/emulated/format/registry_export.h"
#include "platform/emulated/registry_hive.h"

namespace emulated = vtx::platform::emulated;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = vtx::fuzz::Bytes(data, size);
  emulated::RegistryHive hive;
  const auto error = emulated::format::ParseRegFile(bytes, hive);

  std::string reason;
  const auto text = emulated::DecodeMachineText(bytes, reason);
  if (error) {
    FUZZ_CHECK(!error->reason.empty());
    FUZZ_CHECK(error->line >= 1);
    if (text) FUZZ_CHECK(error->line <= emulated::SplitLines(*text).size() + 1);
  }
  if (!text) {
    FUZZ_CHECK(error.has_value());
    return 0;
  }
  const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  if (utf16) return 0;
  const std::string wide = vtx::fuzz::Utf16Bytes(*text, false);
  emulated::RegistryHive wide_hive;
  const auto wide_error = emulated::format::ParseRegFile(vtx::fuzz::Bytes(wide), wide_hive);
  FUZZ_CHECK(error.has_value() == wide_error.has_value());
  if (error) {
    FUZZ_CHECK(error->line == wide_error->line);
    FUZZ_CHECK(error->reason == wide_error->reason);
  }
  return 0;
}
