#pragma once

#include <cstdio>

#include "input_file.h"
#include "module_session.h"

namespace vtx::host {

inline constexpr int kExitSkippedLines = 3;

// Translates each event line of `events` with one telemetry translator and writes one line per
// event to `out` (formats in event_lines.h). A malformed line is reported to `errors` with its
// number and skipped. Answers 0 when every line was translated, 1 when the module failed (the
// translator could not be made, or a translation threw), otherwise kExitSkippedLines when lines
// were skipped. Throws HostError when the input cannot be read or the output not written.
int RunTranslate(const ModuleSession& session, tools::InputFile& events, std::FILE* out, std::FILE* errors);

}  // namespace vtx::host
