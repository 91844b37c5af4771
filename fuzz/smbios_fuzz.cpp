// The SMBIOS structure walk and the identity extraction on any table. The first two bytes are
// the version, the rest the table. The list of structures and the lookup by type and occurrence
// must agree, offsets lie inside the table and grow, strings are trimmed and missing ones leave
// the text alone.
#include <map>
#include <string>

#include "fingerprint/serial_text.h"
#include "fingerprint/smbios_identity.h"
#include "fingerprint/smbios_table.h"
#include "fuzz_check.h"

namespace fp = vtx::fingerprint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const fp::RawSmbiosTable table = fp::CopySmbiosTable(vtx::fuzz::Bytes(data + 2, size - 2), data[0], data[1]);
  FUZZ_CHECK(table.length == size - 2);
  FUZZ_CHECK(table.bytes.size() == table.length + fp::kSmbiosTablePadding);

  const auto offsets = fp::ListSmbiosStructures(table.copy(), table.length);
  std::map<std::uint8_t, std::uint32_t> seen;
  std::size_t previous = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::size_t at = offsets[i];
    FUZZ_CHECK(at < table.length);
    FUZZ_CHECK(i == 0 ? at == 0 : at > previous);
    previous = at;
    const std::uint8_t type = table.bytes[at];
    const std::uint32_t occurrence = ++seen[type];
    std::size_t found = 12345;
    FUZZ_CHECK(fp::FindSmbiosStructure(table.copy(), table.length, type, occurrence, found) == 0);
    FUZZ_CHECK(found == at);

    std::string text = "untouched";
    FUZZ_CHECK(fp::GetSmbiosString(table.copy(), at, 0, text) == 1168);
    FUZZ_CHECK(text == "untouched");
    for (std::uint8_t number = 1; number <= 4; ++number) {
      std::string value = "untouched";
      const auto status = fp::GetSmbiosString(table.copy(), at, number, value);
      FUZZ_CHECK(status == 0 || status == 1168);
      if (status == 1168) {
        FUZZ_CHECK(value == "untouched");
        continue;
      }
      std::string trimmed = value;
      fp::TrimWhiteSpace(trimmed);
      FUZZ_CHECK(trimmed == value);
      FUZZ_CHECK(value.find('\0') == std::string::npos);
    }
  }
  for (const auto& [type, count] : seen) {
    std::size_t found = 777;
    FUZZ_CHECK(fp::FindSmbiosStructure(table.copy(), table.length, type, count + 1, found) == 1168);
    FUZZ_CHECK(found == 777);
  }
  if (table.length == 0) {
    std::size_t found = 0;
    FUZZ_CHECK(fp::FindSmbiosStructure(table.copy(), table.length, 1, 1, found) == 87);
  }
  std::string outside = "untouched";
  FUZZ_CHECK(fp::GetSmbiosString(table.copy(), table.bytes.size(), 1, outside) == 87);

  fp::SmbiosIdentity identity;
  fp::ExtractSmbiosIdentity(table, identity);
  for (const std::string* text :
       {&identity.system_serial_number, &identity.baseboard_serial_number, &identity.chassis_serial_number,
        &identity.processor_serial_number, &identity.battery_serial_number, &identity.power_supply_serial_number}) {
    std::string trimmed = *text;
    fp::TrimWhiteSpace(trimmed);
    FUZZ_CHECK(trimmed == *text);
  }
  return 0;
}
