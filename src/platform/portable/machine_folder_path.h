#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vtx::platform::portable {

// Why the host path of a machine folder cannot be one, or nothing: on Linux a name is bytes,
// which need not be UTF-8, and a path that is no text has no UTF-16 form for the machine's ports
// to answer; and the machine's programs start by a command line whose first item is their host
// path, which cannot hold a double quote (a quote there opens or closes a group, never stands for
// itself, so the program would get a path cut at the quote). The machine loader refuses such a
// folder, and a capture refuses to write one.
std::optional<std::string> MachineFolderPathProblem(const std::filesystem::path& path);

// Whether a host name can be named by Windows paths (on Linux: whether it is UTF-8).
bool IsWindowsNameable(const std::filesystem::path& path);

inline constexpr char kNotWindowsText[] = "is not UTF-8 text, which no Windows path of the machine can name";

}  // namespace vtx::platform::portable
