#include "platform/emulated/emulated_firmware.h"

#include <cstring>
#include <string_view>

#include "platform/device_layouts.h"
#include "platform/portable/ascii_case.h"

namespace vtx::platform::emulated {
namespace {

constexpr std::uint32_t kFirstVersionWithFirmwareTables = 0x0502;  // 5.2, major in the high byte

// GetVersion keeps the major version in the low byte and the minor in the next: swapped here so
// that versions compare as numbers.
std::uint32_t MajorMinor(std::uint32_t version) { return (version & 0xFF) << 8 | ((version >> 8) & 0xFF); }

}  // namespace

EmulatedFirmware::EmulatedFirmware(const MachineSystem& system, MachineFileReader& files)
    : system_(system), firmware_(format::ReadFirmware(files)) {}

Status EmulatedFirmware::GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer,
                                                std::uint32_t size, std::uint32_t& answer) {
  answer = 0;
  if (MajorMinor(system_.version) < kFirstVersionWithFirmwareTables) return kErrorProcNotFound;
  if (provider != kFirmwareProviderRsmb || table_id != 0 || !firmware_.rsmb) return kErrorFileNotFound;
  answer = static_cast<std::uint32_t>(firmware_.rsmb->size());
  if (buffer != nullptr && size >= firmware_.rsmb->size())
    std::memcpy(buffer, firmware_.rsmb->data(), firmware_.rsmb->size());
  return kErrorSuccess;
}

Status EmulatedFirmware::NtOpenSection(const char16_t* name, std::uint32_t, std::uint32_t, SectionHandle& section,
                                       NtStatus& result) {
  if (portable::FoldedName(std::u16string(name)) != portable::FoldedName(std::u16string(kPhysicalMemorySection)) ||
      !firmware_.physical_memory) {
    result = kStatusObjectNameNotFound;
  } else if ((system_.version & 0xFF) >= format::kFirstWindowsMajorWithoutPhysicalMemory || !system_.administrator) {
    result = kStatusAccessDenied;
  } else {
    result = 0;
    std::lock_guard guard(lock_);
    ++open_sections_;
    section = &section_token_;
  }
  return kErrorSuccess;
}

Status EmulatedFirmware::MapViewOfSection(SectionHandle section, std::uint64_t offset, std::uint32_t size,
                                          SectionView& view) {
  if (section != &section_token_) return kErrorInvalidHandle;
  if (offset % kPhysicalMemoryPageSize != 0 || size == 0) return kErrorInvalidParameter;
  auto mapped = std::make_unique<View>(View{offset, size});
  std::lock_guard guard(lock_);
  view = mapped.get();
  views_[view] = std::move(mapped);
  return kErrorSuccess;
}

Status EmulatedFirmware::ReadView(SectionView view, std::uint32_t offset, void* buffer, std::uint32_t size) {
  View mapped{};
  {
    std::lock_guard guard(lock_);
    const auto found = views_.find(view);
    if (found == views_.end()) return kErrorInvalidParameter;
    mapped = *found->second;
  }
  if (static_cast<std::uint64_t>(offset) + size > mapped.size) return kErrorNoAccess;
  const std::uint64_t at = mapped.offset + offset;
  const std::vector<std::uint8_t>& image = *firmware_.physical_memory;
  if (at > image.size() || image.size() - at < size) return kErrorNoAccess;
  if (size > 0) std::memcpy(buffer, image.data() + at, size);
  return kErrorSuccess;
}

Status EmulatedFirmware::UnmapViewOfSection(SectionView view) {
  std::lock_guard guard(lock_);
  return views_.erase(view) != 0 ? kErrorSuccess : kErrorInvalidParameter;
}

Status EmulatedFirmware::CloseSection(SectionHandle section) {
  std::lock_guard guard(lock_);
  if (section != &section_token_ || open_sections_ == 0) return kErrorInvalidHandle;
  --open_sections_;
  return kErrorSuccess;
}

}  // namespace vtx::platform::emulated
