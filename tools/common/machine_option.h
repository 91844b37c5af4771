#pragma once

#include <string>
#include <string_view>

namespace vtx::tools {

// Points this process, the module it may load and the programs they start at the emulated machine
// in `folder` (docs/machine.md), by setting GAMIFICATION_MACHINE to its absolute path. The
// machine is read first (ReadNamedMachine), so that a missing folder or a malformed file is
// reported here rather than at the module's first use of the system. It must run before anything
// uses the platform layer, which chooses its machine once. What the machine warns of is written
// to standard error, each line beginning with `tool`.
//
// A build without emulation (the Windows product build) has no machine to point the module at:
// there it throws ToolError, which names `module` (the file name of this build's module) and the
// support tool, which replays machines in every build.
void UseMachine(const std::string& folder, const char* tool, std::string_view module);

}  // namespace vtx::tools
