// Writes the system's raw SMBIOS table, as GetSystemFirmwareTable('RSMB', 0) answers it, to the
// file named by the argument: what an emulated machine's firmware/smbios.bin holds, so that a test
// can give the emulated machine the firmware of the system it runs on (under Wine: Wine's own
// table). Exit status 0 written, 3 the system has no table, 1 a failure.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/backends.h"
#include "platform/firmware_port.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: firmware_table_dump FILE\n", stderr);
    return 1;
  }
  vtx::platform::FirmwarePort& firmware = *vtx::platform::Current().firmware;
  std::uint32_t size = 0;
  // Asked without a buffer, the call answers the table's size, or 0 when there is none.
  firmware.GetSystemFirmwareTable(vtx::platform::kFirmwareProviderRsmb, 0, nullptr, 0, size);
  if (size == 0) {
    std::fputs("firmware_table_dump: the system answers no SMBIOS table\n", stderr);
    return 3;
  }
  std::vector<std::uint8_t> table(size);
  std::uint32_t answer = 0;
  const vtx::platform::Status status =
      firmware.GetSystemFirmwareTable(vtx::platform::kFirmwareProviderRsmb, 0, table.data(), size, answer);
  if (status != vtx::platform::kErrorSuccess || answer != size) {
    std::fprintf(stderr, "firmware_table_dump: reading the table failed (error %u)\n", static_cast<unsigned>(status));
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(table.data(), 1, table.size(), out) == table.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
