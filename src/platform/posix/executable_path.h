#pragma once

#include <string>

namespace vtx::platform::posix {

// The running executable's full path; empty when /proc cannot tell.
std::string ExecutablePath();

}  // namespace vtx::platform::posix
