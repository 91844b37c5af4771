#pragma once

#include <string_view>

namespace vtx::platform::portable {

// Whether the Windows path `path` names a place independently of the process's current folder
// and drive: a drive letter with a colon and a separator ("C:\Program Files"), or a UNC path with
// a server and a share ("\\server\share\folder"); "\" and "/" both separate, as Windows takes
// them. Everything else depends on where the process stands and is refused: an empty text, a
// relative path ("setup", ".\setup"), a path from the current drive's root ("\Vantor"), a
// drive-relative one ("C:Vantor"), a quoted or blank-led one, and the device namespaces ("\\.\",
// "\\?\"), which name no folder of an installation.
bool IsAbsoluteWindowsPath(std::u16string_view path);

// Whether the ports of this build resolve `path` without the current folder: on Windows as
// IsAbsoluteWindowsPath; on another system, whose backend takes "\" as "/" and has one root and no
// drives, also a path from that root ("/usr/bin/x", "\usr\bin\x"). An emulated machine refuses
// every path that is not a drive path of its own.
bool IsAbsoluteSystemPath(std::u16string_view path);

}  // namespace vtx::platform::portable
