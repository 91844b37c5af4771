#pragma once

#include "platform/error_codes.h"

namespace vtx::platform::posix {

// The one mapping of this backend from errno values to the Win32 codes the ports report.
Status StatusFromErrno(int error);

}  // namespace vtx::platform::posix
