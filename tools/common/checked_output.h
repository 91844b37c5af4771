#pragma once

#include <cstdio>
#include <string_view>

namespace vtx::tools {

// Writes `text` to `out`; throws ToolError naming `stream` ("standard output") when the write
// fails. A write that fails later, in the flush, is caught by FinishOutput.
void WriteText(std::FILE* out, std::string_view text, const char* stream = "standard output");

// Flushes `out` and throws ToolError when it or any earlier write failed (a full disk, a closed
// pipe, a closed descriptor): a program that could not write its answer has not given it.
void FinishOutput(std::FILE* out, const char* stream = "standard output");

}  // namespace vtx::tools
