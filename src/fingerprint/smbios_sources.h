#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "fingerprint/smbios_table.h"
#include "platform/error_codes.h"
#include "platform/firmware_port.h"

namespace vtx::fingerprint {

// Where each source looked and what it found on the way, for the support view: the fields of
// the 'RSMB' answer's header, the entry point and table in physical memory, the identity
// driver's reply. A part the source did not reach keeps its `reached` false.
struct RsmbHeaderTrace {
  bool reached = false;  // an answer of at least the header's 8 bytes was fetched
  std::uint32_t answer_size = 0;
  std::uint8_t calling_method = 0, major = 0, minor = 0, dmi_revision = 0;
  std::uint32_t table_length = 0;  // as the header says
};
struct PhysicalMemoryTrace {
  bool opened = false;                 // NtOpenSection was called
  platform::NtStatus open_status = 0;  // its NTSTATUS
  bool entry_found = false;            // the entry point checked out
  std::uint64_t entry_address = 0;     // physical address of "_SM_"
  std::uint8_t entry_length = 0;
  std::uint32_t table_address = 0;
  std::uint16_t table_length = 0;
  std::uint64_t mapped_address = 0;  // the page-aligned view of the table
  std::uint32_t mapped_size = 0;
};
struct DriverReplyTrace {
  bool probed = false;  // the size probe was answered
  platform::Status probe_status = 0;
  std::uint32_t probe_returned = 0;
  std::uint32_t reply_size = 0;                      // the total size the probe gave
  bool replied = false;                              // the reply was fetched whole
  std::uint32_t table_offset = 0, table_length = 0;  // offset counted from byte 12
  std::uint8_t major = 0, minor = 0;
};
struct SmbiosSourceTrace {
  RsmbHeaderTrace firmware_table;
  PhysicalMemoryTrace physical_memory;
  DriverReplyTrace identity_driver;
};

// The three places an SMBIOS table comes from. Each answers 0 with `table` filled, or the error
// that ended it with `table` untouched.

// GetSystemFirmwareTable('RSMB'), looked up at run time: kErrorProcNotFound without it, the
// call's error when it answers 0, 13 for an answer whose table does not lie inside it, 1816 for
// SMBIOS before 2.0.
platform::Status ReadFirmwareTableSource(RawSmbiosTable& table, RsmbHeaderTrace* trace = nullptr);

// Windows XP: the SMBIOS 2.x entry point in physical memory from 0xF0000 to 0xFFFFF and the table
// it points at, through "\Device\PhysicalMemory". 2 when no entry point is found, 13 for an
// entry point that does not check out or lies outside the window, the failing call's error
// otherwise (an NTSTATUS failure is 5, whatever the NTSTATUS: `trace` keeps it).
platform::Status ReadPhysicalMemorySource(RawSmbiosTable& table, PhysicalMemoryTrace* trace = nullptr);

// The product's identity driver: service "vtxHWID" started (its outcome ignored), then device
// "\\.\VtxHWID" probed for the reply size and asked for the reply. The error of opening the
// manager, the service or the device or of the request; 9 when the probe succeeds, 24 when it
// answers anything but "more data" with 12 bytes or the reply is short, 8 when the reply cannot
// be held, 1816 for SMBIOS before 2.0 and 13 when the table does not lie inside the reply.
platform::Status ReadIdentityDriverSource(RawSmbiosTable& table, DriverReplyTrace* trace = nullptr);

// The table of an 'RSMB' answer (calling method, major, minor, DMI revision, 32-bit length, the
// table), as the firmware table source and a firmware table file give it: 13 when the table does
// not lie inside the answer, 1816 for a major version below 2.
platform::Status ParseRsmbAnswer(std::span<const std::uint8_t> answer, RawSmbiosTable& table);

// The table of an identity driver reply (total size, table offset from byte 12, table length,
// then the entry point from 12 with its major version at 18 and minor at 19).
platform::Status ParseIdentityDriverReply(std::span<const std::uint8_t> reply, RawSmbiosTable& table);

// The structure table's physical address and length in a 64 KiB window of physical memory from
// 0xF0000 holding an SMBIOS 2.x entry point: nothing when there is no anchor, the entry point
// does not check out or lies outside the window.
struct PhysicalEntryPoint {
  std::size_t offset = 0;  // of the anchor in the window
  std::uint8_t length = 0;
  std::uint32_t table_address = 0;
  std::uint16_t table_length = 0;
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
};
platform::Status FindPhysicalEntryPoint(std::span<const std::uint8_t> window, PhysicalEntryPoint& entry);

}  // namespace vtx::fingerprint
