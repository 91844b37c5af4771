#pragma once

#include <filesystem>

#include "platform/emulated/format/folder_entry.h"

namespace vtx::test {

// Puts a machine format writer's entries below `folder` (made as needed), each file whole, so
// that the reader of the same kind can read them back.
void WriteFolderEntries(const std::filesystem::path& folder, const platform::emulated::format::FolderEntries& entries);

}  // namespace vtx::test
