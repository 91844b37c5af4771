#pragma once

#include <string>
#include <string_view>

namespace vtx::provo {

// A folder and a name as one path. The folder loses the blanks and tabs at its ends and a pair
// of double quotes around it (which the result then gets back); one backslash goes between the
// two unless the folder ends or the name starts with a separator ("\" or "/"). An empty folder
// gives the name, an empty name the folder. The name is taken as it is, and separators are
// never removed: "C:\A\" and "\b.txt" give "C:\A\\b.txt".
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

}  // namespace vtx::provo
