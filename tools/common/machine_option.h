#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace vtx::platform::emulated {
class EmulatedMachine;
}

namespace vtx::tools {

// Reads the emulated machine in `folder` as UseMachine does (its warnings on standard error,
// each line beginning with `tool`; a machine that cannot be used throws ToolError naming the
// file and line) without choosing it: for a program that reads several machines and installs
// each one's backends itself. Throws ToolError in a build without emulation.
std::unique_ptr<const platform::emulated::EmulatedMachine> ReadMachine(const std::string& folder, const char* tool);

// Sets GAMIFICATION_MACHINE to `folder` (absolute), for the programs and libraries that find the
// machine by it (the stand-in settings library); an empty `folder` empties it, which they take
// for no machine. Throws ToolError when the environment cannot be changed.
void SetMachineSetting(const std::filesystem::path& folder);

// Points this process, the module it may load and the programs they start at the emulated machine
// in `folder` (docs/machine.md), by setting GAMIFICATION_MACHINE to its absolute path. The
// machine is read first, so that a missing folder or a malformed file is reported here, as
// ToolError naming the file and line, rather than at the module's first use of the system. It
// must run before anything uses the platform layer, which chooses its machine once. What the
// machine warns of is written to standard error, each line beginning with `tool`.
void UseMachine(const std::string& folder, const char* tool);

}  // namespace vtx::tools
