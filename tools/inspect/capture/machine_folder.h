#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine_files.h"

namespace vtx::inspect::capture {

// The folder a capture writes, checked before anything is read: a folder that does not exist
// yet (its parents are made) or an empty one. Throws tools::ToolError for a folder that is not
// empty, a file of that name, and a folder inside the machine being captured
// (`machine_folder`, empty on the real system), which a capture must leave as it is.
std::filesystem::path CheckCaptureFolder(const std::string& folder, const std::string& machine_folder);

// Writes the entries below `folder`. Throws tools::ToolError naming the file that could not be
// written.
void WriteMachineFolder(const std::filesystem::path& folder, const std::vector<MachineFile>& files);

}  // namespace vtx::inspect::capture
