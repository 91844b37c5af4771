#pragma once

#include <string>
#include <string_view>

namespace vtx::platform {

// The Linux file name of a library that the product names by its Windows file name:
// "event_manager_zorbel.dll" is "libevent_manager_zorbel.so". A folder in front is kept; a name
// without ".dll" (in any case) is left as it is.
std::string LinuxLibraryName(std::string_view windows_name);

}  // namespace vtx::platform
