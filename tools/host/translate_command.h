#pragma once

#include <cstdio>
#include <istream>

#include "module_session.h"

namespace vtx::host {

inline constexpr int kExitSkippedLines = 3;

// Translates each event line of `events` with one telemetry translator and writes one line per
// event to `out` (formats in event_lines.h). A malformed line is reported to `errors` with its
// number and skipped. Answers 0 when every line was translated, 1 when the module failed (the
// translator could not be made, or a translation threw), otherwise kExitSkippedLines when lines
// were skipped.
int RunTranslate(const ModuleSession& session, std::istream& events, std::FILE* out, std::FILE* errors);

}  // namespace vtx::host
