#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/error_codes.h"

namespace vtx::fingerprint {

// Ways to ask physical disk `disk` for its serial number, so that one works for a given
// Windows version, storage driver and process rights. Each answers 0 and assigns `text` when it
// read a serial (possibly empty after trimming), or a Win32 error and leaves `text` as it was:
// the failing call's error, 8 when a buffer cannot be had, 13 when the storage descriptor holds
// no serial, 1168 when the disk number is out of range or no IDE device is reported.

// What the storage query found before it decoded the serial, for the support view.
struct StorageQueryTrace {
  bool reached = false;  // the descriptor held a serial offset inside the reply
  std::uint32_t bytes_returned = 0;
  std::uint32_t serial_offset = 0;
  std::string raw;       // the text at the offset, as the descriptor holds it
  bool decoded = false;  // before Windows 8 (6.2): `raw` went through DecodeSerialText
};

// "\\.\PhysicalDriveN" opened without access rights, IOCTL_STORAGE_QUERY_PROPERTY: works
// without administrator rights.
platform::Status ReadSerialByStorageQuery(std::uint32_t disk, std::string& text);
// The same, with `trace` receiving the raw serial text when it gets that far.
platform::Status ReadSerialByStorageQueryTraced(std::uint32_t disk, std::string& text, StorageQueryTrace& trace);
// "\\.\PhysicalDriveN" for reading and writing, SMART_GET_VERSION, then SMART_RCV_DRIVE_DATA
// with IDENTIFY (PACKET) DEVICE addressed by the disk number; disks 0 to 15 only.
platform::Status ReadSerialBySmartIdentify(std::uint32_t disk, std::string& text);
// As the previous reader with a request that sets nothing but the IDENTIFY DEVICE command.
platform::Status ReadSerialBySmartCommand(std::uint32_t disk, std::string& text);
// "\\.\ScsiN:" (N the disk number as port number), IOCTL_SCSI_MINIPORT with the SCSI disk
// miniport's IDENTIFY for target 0, then target 1.
platform::Status ReadSerialByScsiMiniport(std::uint32_t disk, std::string& text);

// One disk serial reader: its name, as the explanation shows it, and the reader.
struct DiskReader {
  const char* name;
  platform::Status (*read)(std::uint32_t disk, std::string& text);
};

// The disk serial readers, in the order they are asked. The order is also the vote's: a tie goes
// to the earlier reader, so a new reader goes after every reader it must not outvote on a tie
// (last, unless its answer is to be trusted over one of theirs). Everything counted by reader
// (the texts, the statuses, the votes, the explanation) is sized from this table.
inline constexpr DiskReader kDiskReaders[] = {
    {"ReadSerialByStorageQuery", ReadSerialByStorageQuery},
    {"ReadSerialBySmartIdentify", ReadSerialBySmartIdentify},
    {"ReadSerialBySmartCommand", ReadSerialBySmartCommand},
    {"ReadSerialByScsiMiniport", ReadSerialByScsiMiniport},
};
inline constexpr std::size_t kDiskReaderCount = std::size(kDiskReaders);

// The storage query, whose raw serial text the explanation shows beside its decoded form.
inline constexpr std::size_t kStorageQueryReader = 0;
static_assert(kDiskReaders[kStorageQueryReader].read == ReadSerialByStorageQuery);

}  // namespace vtx::fingerprint
