// The identity driver's reply: the table it yields lies inside the reply, where its offset
// and length say, with the version of its entry point; any other reply gives 13 or 1816 and
// leaves the table alone.
#include <cstring>

#include "fingerprint/smbios_sources.h"
#include "fingerprint/smbios_table.h"
#include "fuzz_check.h"

namespace fp = vtx::fingerprint;

namespace {

std::uint32_t Get32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fp::RawSmbiosTable table;
  table.length = 99;
  const auto status = fp::ParseIdentityDriverReply(vtx::fuzz::Bytes(data, size), table);
  if (status != 0) {
    FUZZ_CHECK(status == 13 || status == 1816);
    FUZZ_CHECK(table.length == 99 && table.bytes.empty());
    if (size <= 18 || data[18] < 2) FUZZ_CHECK(status == 1816);
    return 0;
  }
  FUZZ_CHECK(size > 18 && data[18] >= 2);
  const std::uint64_t start = 12 + static_cast<std::uint64_t>(Get32(data + 4));
  const std::uint64_t length = Get32(data + 8);
  FUZZ_CHECK(start + length <= size);
  FUZZ_CHECK(table.length == length);
  FUZZ_CHECK(table.major == data[18] && table.minor == (size > 19 ? data[19] : 0));
  FUZZ_CHECK(table.bytes.size() == length + fp::kSmbiosTablePadding);
  FUZZ_CHECK(length == 0 || std::memcmp(table.bytes.data(), data + start, length) == 0);
  for (std::size_t i = length; i < table.bytes.size(); ++i) FUZZ_CHECK(table.bytes[i] == 0);
  return 0;
}
