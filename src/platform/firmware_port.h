#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// The raw SMBIOS provider of GetSystemFirmwareTable ('RSMB').
inline constexpr std::uint32_t kFirmwareProviderRsmb = 0x52534D42;

// NTSTATUS: negative values are failures.
using NtStatus = std::int32_t;
inline constexpr NtStatus kStatusObjectNameNotFound = static_cast<NtStatus>(0xC0000034u);
inline constexpr NtStatus kStatusAccessDenied = static_cast<NtStatus>(0xC0000022u);

// A section object (NtOpenSection) and a read-only view of it (NtMapViewOfSection, which takes
// offsets at page granularity). Null is none.
using SectionHandle = void*;
using SectionView = const void*;

// NtOpenSection's desired access and object attribute of the physical-memory path.
inline constexpr std::uint32_t kSectionMapRead = 0x0004;
inline constexpr std::uint32_t kObjCaseInsensitive = 0x00000040;

// Firmware tables and physical memory, in the terms of the Windows calls of the same names.
class FirmwarePort {
 public:
  virtual ~FirmwarePort() = default;

  // `answer` is what the call answered: the size of the table (also when `buffer` is null or too
  // small, in which case nothing is written), or 0 when it failed; the status is then the
  // call's error. kErrorProcNotFound (and `answer` 0) when kernel32 has no
  // GetSystemFirmwareTable: it is looked up at run time, since Windows XP lacks it.
  virtual Status GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer,
                                        std::uint32_t size, std::uint32_t& answer) = 0;

  // kErrorProcNotFound when ntdll has no NtOpenSection; otherwise 0, with `result` the call's
  // NTSTATUS and, when that is not negative, `section` the open section. The object attributes
  // are built from `name` (a native path such as "\Device\PhysicalMemory") and `attributes`.
  virtual Status NtOpenSection(const char16_t* name, std::uint32_t desired_access, std::uint32_t attributes,
                               SectionHandle& section, NtStatus& result) = 0;
  // Maps `size` bytes of the section from `offset` (a multiple of 4096) for reading; `view` is
  // untouched on failure.
  virtual Status MapViewOfSection(SectionHandle section, std::uint64_t offset, std::uint32_t size,
                                  SectionView& view) = 0;
  // Copies `size` bytes from `offset` within a view into `buffer`. Physical memory may fault
  // where nothing backs it: that is a failure here, never an exception.
  virtual Status ReadView(SectionView view, std::uint32_t offset, void* buffer, std::uint32_t size) = 0;
  virtual Status UnmapViewOfSection(SectionView view) = 0;
  virtual Status CloseSection(SectionHandle section) = 0;
};

}  // namespace vtx::platform
