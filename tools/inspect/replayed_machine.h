#pragma once

#include <string>

namespace vtx::inspect {

// Runs this program on the emulated machine in `folder` (--machine DIR): the machine is read and
// checked as the host checks it (tools::ReadNamedMachine) and installed over the system for the
// rest of the process. The tool runs the module's code itself, so it needs no module that reads
// GAMIFICATION_MACHINE: it replays machines in every build, the Windows product build too, whose
// platform layer knows only the real system. The setting is still set to the folder, for what
// builds with emulation load or start (the settings library, the installer). To be called once,
// at start-up, before anything uses the platform layer.
void ReplayMachine(const std::string& folder);

// The machine folder this program reads, as an absolute path in UTF-8: the one --machine named
// or, in builds with emulation, the one GAMIFICATION_MACHINE names. Empty on the real system.
std::string ReplayedMachineFolder();

}  // namespace vtx::inspect
