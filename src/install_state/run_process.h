#pragma once

#include <cstdint>
#include <string>

namespace vtx::provo {

// Starts `command_line` (handed unchanged to process creation, which may change the text; its
// first item is the program), created suspended, then allowed to take the foreground and
// resumed. With an `exit_code` output it waits for the process without time-out and stores its
// exit code. False, with the thread's last-error code, when the process could not be created,
// or when it could not be resumed (it is then ended before it ran, rather than left suspended
// for the wait). The handles are closed on every path.
bool run_process(std::u16string& command_line, std::uint32_t* exit_code);

// Starts the program file `program` without arguments, as run_process does. The command line is
// the program in double quotes, and the program is also named to the system as the file to run,
// so that no text in its path can make the system run another file or split off arguments. A
// path holding a double quote (which no Windows file name holds) is refused with
// kErrorInvalidName, as is an empty one; a path that is not absolute (IsAbsoluteSystemPath), which
// the system would look for in the current folder and the search path, with kErrorBadPathname.
bool run_program(const std::u16string& program, std::uint32_t* exit_code);

}  // namespace vtx::provo
