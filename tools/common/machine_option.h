#pragma once

#include <string>

namespace vtx::tools {

// Points this process, the module it may load and the programs they start at the emulated machine
// in `folder` (docs/machine.md), by setting GAMIFICATION_MACHINE to its absolute path. The
// machine is read first, so that a missing folder or a malformed file is reported here, as
// ToolError naming the file and line, rather than at the module's first use of the system. It
// must run before anything uses the platform layer, which chooses its machine once. What the
// machine warns of is written to standard error, each line beginning with `tool`.
void UseMachine(const std::string& folder, const char* tool);

}  // namespace vtx::tools
