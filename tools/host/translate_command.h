#pragma once

#include <cstdio>
#include <string>

#include "input_file.h"
#include "module_session.h"

namespace vtx::host {

inline constexpr int kExitSkippedLines = 3;

// A tracking id of the protocol's form, for trying the host out; the product's own property
// is given with --tracking-id.
inline constexpr char kDefaultTrackingId[] = "UA-12345678-1";

struct TranslateOptions {
  std::string tracking_id = kDefaultTrackingId;
  // Only the hits, one per line, as a sender sends them; the telemetry translator is not made.
  bool hits_only = false;
};

// Translates each event line of `events` with one analytics and one telemetry translator of the
// module and writes one line per event to `out` (formats in event_line_reader.h and
// output_line.h), or with `hits_only` each hit alone. A malformed line is reported to `errors` as
// "SOURCE:LINE: why" and skipped (`source` is the events file as given, "-" for standard input); so is
// every limit of the Measurement Protocol a hit breaks (hit_checks.h), the hit itself unchanged.
// When CreateGaTranslator fails, `errors` says so and the telemetry road still runs. Answers 0
// when every line was translated, 1 when the module failed (a translator could not be made, or a
// translation threw), otherwise kExitSkippedLines when lines were skipped. Throws HostError when
// the input cannot be read or the output not written.
int RunTranslate(const ModuleSession& session, tools::InputFile& events, const std::string& source,
                 const TranslateOptions& options, std::FILE* out, std::FILE* errors);

// How messages name the events file `path` given on the command line: the path, escaped, or "-"
// for standard input (no path, or "-").
std::string EventSourceName(const std::string& path);

}  // namespace vtx::host
