#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vtx::platform::emulated {

// A machine folder written by a capture, checked against the record the capture kept in it
// (platform/portable/capture_record.h) before anything of it is used. Throws MachineError naming
// the file for a capture that is unfinished (its marker is still there), incomplete (a file or
// folder of the record is missing, or a file is shorter), altered (a size or digest differs, or
// something the record does not list is there, a link among it) or whose record cannot be read.
// Answers the record's notes, what the capture could not keep; nothing for a folder without a
// record, which is a machine made by hand.
std::vector<std::string> CheckCapture(const std::filesystem::path& folder);

}  // namespace vtx::platform::emulated
