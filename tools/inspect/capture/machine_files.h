#pragma once

#include <string>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "recording.h"

namespace vtx::inspect::capture {

// One entry of the machine folder a capture writes, as the machine format's writers make it.
using MachineFile = platform::emulated::format::FolderEntry;

// The machine folder's entries for what the recording holds (docs/machine.md), each in the form
// the machine reads back as the system answered it. What no machine folder can hold is added to
// `notes`.
std::vector<MachineFile> RegistryFiles(const Recording& recording);
std::vector<MachineFile> SettingsFiles(const Recording& recording, std::vector<std::string>& notes);
std::vector<MachineFile> DriveFiles(const Recording& recording);
std::vector<MachineFile> HardwareFiles(const Recording& recording, std::vector<std::string>& notes);

// Every entry above, in that order.
std::vector<MachineFile> MachineFiles(const Recording& recording, std::vector<std::string>& notes);

// UTF-8 text as the bytes of a file.
Bytes TextBytes(const std::string& text);

}  // namespace vtx::inspect::capture
