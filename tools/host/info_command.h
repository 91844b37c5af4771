#pragma once

#include <cstdio>

#include "module_session.h"

namespace vtx::host {

// Prints what the module object answers to each of its operations. Answers the exit status.
int RunInfo(const ModuleSession& session, std::FILE* out);

}  // namespace vtx::host
