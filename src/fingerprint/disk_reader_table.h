#pragma once

#include <cstddef>
#include <iterator>
#include <string>

#include "fingerprint/disk_serial_readers.h"

namespace vtx::fingerprint {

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
