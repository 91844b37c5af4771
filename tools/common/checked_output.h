#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace vtx::tools {

// Makes a write to a pipe whose reader has gone fail with EPIPE, so that WriteText and
// FinishOutput report it ("cannot write standard output: Broken pipe", status 1) as any failed
// write, instead of the signal ending the program without a word (`tool | head -c1`). Call it
// first in main. On Windows such a write fails with an error of its own and there is no signal.
void FailWritesToClosedPipes();

// Has standard output, before anything is written to it, hold up to kLargeOutputBuffer bytes
// before it writes them, unless it is a terminal, where a person reads each line as it comes: a
// program writing many short lines to a file or a pipe otherwise makes a system call every few
// kilobytes.
inline constexpr std::size_t kLargeOutputBuffer = 64 * 1024;
void BufferStandardOutputLargely();

// Writes `text` to `out`; throws ToolError naming `stream` ("standard output") when the write
// fails. A write that fails later, in the flush, is caught by FinishOutput.
void WriteText(std::FILE* out, std::string_view text, const char* stream = "standard output");

// Flushes `out` and throws ToolError when it or any earlier write failed (a full disk, a closed
// pipe, a closed descriptor): a program that could not write its answer has not given it.
void FinishOutput(std::FILE* out, const char* stream = "standard output");

}  // namespace vtx::tools
