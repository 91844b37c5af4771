#include "translate_command.h"

#include <cstdint>
#include <cstdarg>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "checked_output.h"
#include "event_line_reader.h"
#include "exit_status.h"
#include "frame/error_names.h"
#include "hit_checks.h"
#include "output_line.h"
#include "printf_format.h"
#include "quoted_text.h"
#include "thrown_error.h"

namespace vtx::host {
namespace {

// `line` and its line feed, in one write.
void WriteLine(std::FILE* out, LineText& line) {
  line.Append("\n");
  tools::WriteText(out, line.text());
}

// The line of `answers`, or with `hits_only` the hit alone (nothing when there is none), through
// `output`, which is kept from one event to the next.
void WriteAnswers(std::FILE* out, const EventAnswers& answers, bool hits_only, LineText& output) {
  if (!hits_only)
    OutputLine(answers, output);
  else if (!answers.hit.empty())
    output.Assign(answers.hit);
  else
    return;
  WriteLine(out, output);
}

// An event's time is when the host received it: the lines of one read share that read's time,
// read once from the clock rather than once a line (a twentieth of the host's own work).
class ReadTime {
 public:
  std::int64_t Of(const tools::InputFile& events) {
    if (events.reads() != read_) {
      read_ = events.reads();
      timestamp_ = CurrentTimestamp();
    }
    return timestamp_;
  }

 private:
  std::uint64_t read_ = 0;
  std::int64_t timestamp_ = 0;
};

// "message" (type, code N NAME: its message), as a person reads it.
std::string Describe(const ThrownError& thrown) {
  std::string text = thrown.message ? tools::QuotedForMessage(*thrown.message, 1000) + " (" : std::string("(");
  text += thrown.type;
  // A code of -1 is none; the others are Windows errors, shown with their names.
  if (thrown.code)
    text += ", code " + (*thrown.code >= 0 ? DescribeError(static_cast<std::uint32_t>(*thrown.code))
                                           : std::to_string(*thrown.code));
  return text + ")";
}

// What `call` threw, as the output shows it, or nothing when it returned.
template <class Call>
std::optional<ThrownError> ThrownBy(Call&& call) {
  try {
    call();
  } catch (const std::exception& failure) {
    return DescribeThrown(failure);
  } catch (...) {
    return DescribeUnknownThrown();
  }
  return std::nullopt;
}

// The module's analytics translator, or null after saying on `errors` why there is none: without
// an installation the module refuses to make one ("Getting of Setup Info failed.").
std::shared_ptr<event_manager::google_analytics::IEventTranslator> MakeAnalyticsTranslator(
    gamification::IModule& module, bool hits_only, std::FILE* errors) {
  std::shared_ptr<event_manager::google_analytics::IEventTranslator> translator;
  const std::optional<ThrownError> thrown = ThrownBy([&] { translator = module.CreateGaTranslator(); });
  if (!thrown) {
    if (translator) return translator;
    std::fputs("gamification-host: CreateGaTranslator answered no translator; no analytics hits\n", errors);
    return nullptr;
  }
  std::fprintf(errors, "gamification-host: CreateGaTranslator failed: %s; no analytics hits%s\n",
               Describe(*thrown).c_str(), hits_only ? "" : ", the telemetry translator alone translates");
  return nullptr;
}

// "gamification-host: SOURCE:LINE: what", the form of a compiler's message, which editors and
// grep -n users read.
GAMIFICATION_PRINTF_FORMAT(4, 5)
void ReportLine(std::FILE* errors, const std::string& source, std::uint64_t line_number, const char* format, ...) {
  std::fprintf(errors, "gamification-host: %s:%llu: ", source.c_str(), static_cast<unsigned long long>(line_number));
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(errors, format, arguments);
  va_end(arguments);
  std::fputc('\n', errors);
}

void ReportHitProblems(const std::string& source, std::uint64_t line_number, const std::string& hit,
                       std::FILE* errors) {
  for (const std::string& problem : CheckHit(hit))
    ReportLine(errors, source, line_number, "hit breaks the Measurement Protocol: %s", problem.c_str());
}

// An event is a few hundred bytes; a line far beyond that is no event, and holding it whole
// would let one endless line (a device, a file without line feeds) take all memory.
constexpr std::size_t kLongestEventLine = 16 * 1024 * 1024;

}  // namespace

std::string EventSourceName(const std::string& path) {
  return path.empty() || path == "-" ? std::string("-") : tools::Escaped(path);
}

namespace {

// The module object and the translators it handed out, released in the reverse order.
struct Translators {
  std::shared_ptr<gamification::IModule> module;
  std::shared_ptr<event_manager::zorbel::IEventTranslator> telemetry;
  std::shared_ptr<event_manager::google_analytics::IEventTranslator> analytics;
};

// Made before any event is read: the module loads and hands out translators without the
// telemetry library, which it loads only for the first event it can translate.
Translators MakeTranslators(const ModuleSession& session, const TranslateOptions& options, std::FILE* errors) {
  Translators made;
  made.module = session.CreateModule();
  if (!options.hits_only) {
    made.telemetry = made.module->CreateZorbelTranslator();
    if (!made.telemetry) throw std::runtime_error("CreateZorbelTranslator answered no translator");
  }
  made.analytics = MakeAnalyticsTranslator(*made.module, options.hits_only, errors);
  return made;
}

}  // namespace

int RunTranslate(const ModuleSession& session, tools::InputFile& events, const std::string& source,
                 const TranslateOptions& options, std::FILE* out, std::FILE* errors) {
  const Translators translators = MakeTranslators(session, options, errors);
  const auto& telemetry = translators.telemetry;
  const auto& analytics = translators.analytics;
  bool failed = !analytics;
  // Nothing of what the user asked for can be had.
  if (!analytics && options.hits_only) return tools::kExitFailure;

  bool skipped = false;
  std::string_view line;
  std::string spill;
  // Kept from one event to the next, as `spill` is.
  LineText output;
  ReadTime read_time;
  // The answers so far reach a pipe's reader before the host waits for more events, rather than
  // when a large buffer is full: a program that writes an event and waits for its answer gets it.
  events.BeforeEachFurtherRead([out] { tools::FinishOutput(out); });
  for (std::uint64_t line_number = 1; events.ReadLine(line, spill, kLongestEventLine); ++line_number) {
    if (events.line_length() > kLongestEventLine) {
      ReportLine(errors, source, line_number, "longer than %zu bytes (%llu); skipped", kLongestEventLine,
                 static_cast<unsigned long long>(events.line_length()));
      skipped = true;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlankLine(line)) continue;
    std::shared_ptr<HostEvent> parsed;
    try {
      parsed = ParseEventLine(line, line_number, read_time.Of(events));
    } catch (const MalformedLine& malformed) {
      ReportLine(errors, source, line_number, "%s; skipped", malformed.what());
      skipped = true;
      continue;
    }
    // Moved, not copied: a copy is a count taken and dropped again, atomically, for every event.
    const std::shared_ptr<event_manager::IEvent> event = std::move(parsed);
    EventAnswers answers;
    answers.line_number = line_number;
    if (analytics) {
      answers.analytics_asked = true;
      answers.hit_exception = ThrownBy([&] { answers.hit = analytics->Translate(event, options.tracking_id); });
      if (answers.hit_exception) failed = true;
      if (!answers.hit.empty()) ReportHitProblems(source, line_number, answers.hit, errors);
    }
    if (telemetry) {
      answers.telemetry_asked = true;
      answers.exception = ThrownBy([&] { answers.result = telemetry->Translate(event); });
      if (answers.exception) failed = true;
    }
    // Outside the translations' try: a failed write is the host's failure, not the module's.
    WriteAnswers(out, answers, options.hits_only, output);
  }
  tools::FinishOutput(out);
  if (failed) return tools::kExitFailure;
  return skipped ? kExitSkippedLines : tools::kExitOk;
}

}  // namespace vtx::host
