#pragma once

#include <cstdio>

namespace vtx::host {

// Prints the installation state as the module sees it on this process's system (the machine of
// GAMIFICATION_MACHINE in builds with emulation): the known folders, where the installation was
// found and where each folder came from, the state file's fields, parts and products, whether
// the installer had to be run, and the running version. Like the module, it may start the
// installer once when the state file cannot be read. Answers the exit status: 0 when the state
// loaded, 1 when it did not.
int RunState(std::FILE* out);

}  // namespace vtx::host
