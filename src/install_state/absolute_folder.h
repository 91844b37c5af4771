#pragma once

#include <string_view>

namespace vtx::provo {

// Whether `path` names a place independently of the process's current folder and drive: a
// drive letter with a colon and a separator ("C:\Program Files"), or a UNC path with a server and
// a share ("\\server\share\folder"); "\" and "/" both separate, as Windows takes them. Everything
// else depends on where the process stands and is refused: an empty text, a relative path
// ("setup", ".\setup"), a path from the current drive's root ("\Vantor"), a drive-relative one
// ("C:Vantor"), a quoted or blank-led one, and the device namespaces ("\\.\", "\\?\"), which no
// installer records.
bool IsAbsoluteFolder(std::u16string_view path);

}  // namespace vtx::provo
