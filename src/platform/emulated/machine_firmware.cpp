#include "platform/emulated/machine_firmware.h"

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/firmware_table_file.h"

namespace vtx::platform::emulated {

MachineFirmware MachineFirmware::Load(const std::filesystem::path& folder) {
  MachineFirmware firmware;
  const std::filesystem::path table_file = folder / kFirmwareFolderName / "smbios.bin";
  if (const auto bytes = ReadMachineFile(table_file, portable::kMostFirmwareTableFileBytes)) {
    std::string reason;
    auto table = portable::ReadFirmwareTableFile(*bytes, reason);
    if (!table) throw MachineError(table_file, 0, reason);
    firmware.rsmb = std::move(table->rsmb);
  }
  firmware.physical_memory = ReadMachineFile(folder / kFirmwareFolderName / "physical-memory.bin");
  return firmware;
}

}  // namespace vtx::platform::emulated
