#pragma once

#include <string>

#include "platform/modules_port.h"

namespace vtx::platform {

// The folder of the binary that holds `address` (the library it lies in, or the program), with
// its trailing separator: "C:\dir\" for "C:\dir\gamification.dll", "/x/bin/" for
// "/x/bin/libgamification.so". What a binary loads or starts of its own product is taken from
// there by full path, never by a search that could reach the current folder. `folder` is
// untouched on failure.
Status ModuleFolder(ModulesPort& modules, const void* address, std::u16string& folder);

}  // namespace vtx::platform
