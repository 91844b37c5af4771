#pragma once

#include <memory>

#include "platform/emulated/emulated_machine.h"

namespace vtx::platform::emulated {

// Hands the default backends a machine this program has read already, so that the folder is not
// read again: a program that reads the machine itself before anything uses the ports (to report a
// malformed one at once) offers what it read. The first DefaultBackends() serves the offered
// machine when GAMIFICATION_MACHINE names that machine's folder at the time, and reads the
// folder it names otherwise. To be called at start-up, before any thread uses the ports; a
// machine offered after the default backends were chosen is never used.
void OfferDefaultMachine(std::unique_ptr<const EmulatedMachine> machine);

}  // namespace vtx::platform::emulated
