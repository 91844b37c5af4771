#pragma once

#include <optional>
#include <string>

#include "output_line.h"

namespace vtx::host {

// The output line of OutputLine written straight into its text, member by member in the same
// order and with the same escapes as the JSON library writes them, without building the
// library's object first. Nothing when a text is not well-formed UTF-8 or a field name not
// well-formed UTF-16: the library's own writing replaces or merges those, and OutputLine leaves
// such a line to it.
std::optional<std::string> WriteOutputLineDirectly(const EventAnswers& answers);
// The same into `line`, replacing what it held; false (and `line` left undefined) where the
// other answers nothing.
bool WriteOutputLineDirectly(const EventAnswers& answers, LineText& line);

}  // namespace vtx::host
