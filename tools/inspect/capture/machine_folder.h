#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine_files.h"
#include "new_folder.h"

namespace vtx::inspect::capture {

// The folder a capture writes, checked before anything is read: a folder that does not exist
// yet (its parents are made) or an empty one. Throws tools::ToolError for a folder that is not
// empty, a file or a link of that name, a path no machine folder may have (not UTF-8, a double
// quote: the machine loader would refuse it), and a folder inside the machine being captured
// (`machine_folder`, empty on the real system), which a capture must leave as it is: inside the
// folder or inside what a link among its top folders or drives points at, as the system resolves
// it (on Windows regardless of letter case).
std::filesystem::path CheckCaptureFolder(const std::string& folder, const std::string& machine_folder);

// Writes the entries and the capture's record (platform/portable/capture_record.h) into the new
// folder, whose unfinished capture's marker goes first and last, then puts the folder in place.
// Throws tools::ToolError naming the file that could not be written and why.
void WriteMachineFolder(NewFolder& folder, const std::vector<MachineFile>& files,
                        const std::vector<std::string>& notes);

// Starts the folder: its marker of an unfinished capture, written first.
void StartMachineFolder(NewFolder& folder);

// All of it at once, into a new folder for `target` (which the caller has checked).
void WriteCapture(const std::filesystem::path& target, const std::vector<MachineFile>& files,
                  const std::vector<std::string>& notes);

}  // namespace vtx::inspect::capture
