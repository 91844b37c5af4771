#pragma once

#include <array>
#include <string>

#include "fingerprint/disk_serial_readers.h"

namespace vtx::fingerprint {

// The disk readers' texts, in reader order.
using DiskSerialTexts = std::array<std::string, kDiskReaderCount>;

// The majority among the non-empty texts (exact comparison), ties to the earlier reader; passed
// through UTF-16 and back in the thread's ANSI code page, empty when either conversion gives
// nothing. Empty when every text is.
std::string ChooseDiskSerial(const DiskSerialTexts& texts);

// The votes each text got (0 for an empty one), and the reader whose text won (-1 for none).
struct DiskSerialVote {
  std::array<int, kDiskReaderCount> votes{};
  int winner = -1;
};
DiskSerialVote CountDiskSerialVotes(const DiskSerialTexts& texts);

}  // namespace vtx::fingerprint
