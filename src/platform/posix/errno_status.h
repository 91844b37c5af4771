#pragma once

#include "platform/error_codes.h"

namespace vtx::platform::posix {

// The Win32 error code that stands for a POSIX errno value in the ports' answers.
Status StatusFromErrno(int error);

}  // namespace vtx::platform::posix
