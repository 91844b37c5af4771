#include <windows.h>

#include "platform/last_error.h"

namespace vtx::platform {

Status GetLastError() { return ::GetLastError(); }

void SetLastError(Status status) { ::SetLastError(status); }

}  // namespace vtx::platform
