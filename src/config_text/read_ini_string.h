#pragma once

#include <string>
#include <string_view>

namespace vtx {

// One text value of an ini file, read with IniDocument::Load: `fallback` when the file cannot be
// read or the value is absent. The thread's last-error code is that of the load (0 when the file
// was read, whether or not the value was there).
std::u16string ReadIniString(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                             std::u16string_view fallback);

}  // namespace vtx
