#pragma once

#include "platform/error_codes.h"

namespace vtx::platform {

// The calling thread's last-error code, through which the module's readers report besides their
// boolean answer. On Windows these are the system's own GetLastError and SetLastError, so a
// caller that asks the system sees what the readers left; elsewhere a thread-local code.
Status GetLastError();
void SetLastError(Status status);

}  // namespace vtx::platform
