#pragma once

#include <cstdio>

#include "module_session.h"

namespace vtx::host {

// Prints what the module object answers to each of its operations to `out`. Answers the exit
// status: 1 when a translator factory threw or answered none (said on `errors` as well), else 0.
int RunInfo(const ModuleSession& session, std::FILE* out, std::FILE* errors);

}  // namespace vtx::host
