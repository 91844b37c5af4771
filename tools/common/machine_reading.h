#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/emulated/emulated_machine.h"

namespace vtx::tools {

// A machine folder (docs/machine.md) that the user named, read.
struct NamedMachine {
  std::filesystem::path folder;  // absolute
  std::unique_ptr<const platform::emulated::EmulatedMachine> machine;
};

// Reads the machine in `folder`, as --machine names it, so that a missing folder or a malformed
// file is reported at once, as ToolError naming the file and line, rather than at the first use
// of the system. What the machine warns of is written to standard error, each line beginning
// with `tool`.
NamedMachine ReadNamedMachine(const std::string& folder, const char* tool);

// Sets GAMIFICATION_MACHINE to `folder`, for the libraries this process loads and the programs
// it starts (builds with emulation read it there).
void SetMachineSetting(const std::filesystem::path& folder);

}  // namespace vtx::tools
