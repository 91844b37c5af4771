#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/sha256.h"

namespace vtx::platform::portable {

// A capture (gamification-inspect capture DIR) keeps in its folder a record of what it wrote:
// every folder and file, each file with its size and SHA-256 digest, and the notes of what it
// could not keep. The machine loader checks a folder that holds one against it, so that a capture
// cut short, filled up or changed afterwards is refused instead of answering as the machine it
// was taken from. The writer and the reader of the record are here, side by side.
inline constexpr char kCaptureRecordFileName[] = "capture.record";
// Written first into the capture's folder and removed only when the record is complete: a
// folder that still holds it is a capture that stopped midway.
inline constexpr char kUnfinishedCaptureFileName[] = "capture.unfinished";

// The most a recorded file may hold: what the machine reads of one file.
inline constexpr std::uint64_t kMostCapturedFileBytes = 64ull << 20;

struct CapturedFile {
  std::string path;  // below the capture's folder, '/' between components, UTF-8
  std::uint64_t size = 0;
  Sha256Digest digest{};
};

struct CaptureRecord {
  std::vector<std::string> folders;  // as the files' paths, every folder the capture made
  std::vector<CapturedFile> files;
  std::vector<std::string> notes;  // what the capture could not keep, one line each
};

// The record's text. Throws std::invalid_argument for a path no record can hold (one that is not
// relative, holds "." or ".." or a control character); a control character in a note is written
// as "?".
std::string CaptureRecordText(const CaptureRecord& record);

// What an unfinished capture's marker holds.
std::string UnfinishedCaptureText();

struct CaptureRecordError {
  std::size_t line = 0;  // counted from 1
  std::string reason;
};

// The record in `text`, or why it is none: a line of no known form, a path as above, a path
// given twice, a size beyond kMostCapturedFileBytes.
std::optional<CaptureRecord> ReadCaptureRecord(std::string_view text, CaptureRecordError& error);

// Why `path` (relative, '/' between components) cannot be a path of the record, or nothing.
std::optional<std::string> CapturedPathProblem(std::string_view path);

}  // namespace vtx::platform::portable
