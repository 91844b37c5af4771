#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/emulated/format/firmware.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_system.h"
#include "platform/firmware_port.h"

namespace vtx::platform::emulated {

// GetSystemFirmwareTable('RSMB', 0) answers firmware/smbios.bin in the 'RSMB' layout; a machine
// without it answers 0 with "not found" (2), and a Windows before 5.2 has no such call
// (kErrorProcNotFound). "\Device\PhysicalMemory" opens when the machine has
// firmware/physical-memory.bin, runs Windows 5.x and has administrator rights (else
// STATUS_ACCESS_DENIED; without the image STATUS_OBJECT_NAME_NOT_FOUND). Reading a view beyond
// the image's end faults: "invalid access to memory location" (998).
class EmulatedFirmware final : public FirmwarePort {
 public:
  // Reads the machine's firmware/.
  EmulatedFirmware(const MachineSystem& system, MachineFileReader& files);

  Status GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer, std::uint32_t size,
                                std::uint32_t& answer) override;
  Status NtOpenSection(const char16_t* name, std::uint32_t desired_access, std::uint32_t attributes,
                       SectionHandle& section, NtStatus& result) override;
  Status MapViewOfSection(SectionHandle section, std::uint64_t offset, std::uint32_t size, SectionView& view) override;
  Status ReadView(SectionView view, std::uint32_t offset, void* buffer, std::uint32_t size) override;
  Status UnmapViewOfSection(SectionView view) override;
  Status CloseSection(SectionHandle section) override;

 private:
  struct View {
    std::uint64_t offset;
    std::uint32_t size;
  };
  const MachineSystem& system_;
  const format::Firmware firmware_;
  std::mutex lock_;
  int section_token_ = 0;
  int open_sections_ = 0;
  std::map<SectionView, std::unique_ptr<View>> views_;
};

}  // namespace vtx::platform::emulated
