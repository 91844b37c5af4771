#pragma once

#include "platform/error_codes.h"

namespace vtx::platform {

// The calling thread's last-error code, through which the module's readers report why they
// answered false. The real one on Windows, a thread-local elsewhere.
Status GetLastError();
void SetLastError(Status status);

}  // namespace vtx::platform
