#include "translate_command.h"

#include <exception>
#include <string>

#include "checked_output.h"
#include "event_lines.h"

namespace vtx::host {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitModuleFailed = 1;

void WriteLine(std::FILE* out, std::string line) {
  line += '\n';
  tools::WriteText(out, line);
}

}  // namespace

int RunTranslate(const ModuleSession& session, tools::InputFile& events, std::FILE* out, std::FILE* errors) {
  // Made before any event is read: the module loads and hands out translators without the
  // telemetry library, which it loads only for the first event it can translate.
  std::shared_ptr<event_manager::zorbel::IEventTranslator> translator = session.CreateModule()->CreateZorbelTranslator();
  if (!translator) throw std::runtime_error("CreateZorbelTranslator answered no translator");

  bool skipped = false;
  bool failed = false;
  std::string line;
  for (std::uint64_t line_number = 1; events.ReadLine(line); ++line_number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsBlankLine(line)) continue;
    std::shared_ptr<HostEvent> event;
    try {
      event = ParseEventLine(line, line_number, CurrentTimestamp());
    } catch (const MalformedLine& malformed) {
      std::fprintf(errors, "gamification-host: line %llu: %s; skipped\n", static_cast<unsigned long long>(line_number),
                   malformed.what());
      skipped = true;
      continue;
    }
    std::string result;
    try {
      const std::shared_ptr<event_manager::IEvent> host_event = event;
      result = ResultLine(line_number, translator->Translate(host_event));
    } catch (const std::exception& failure) {
      result = ExceptionLine(line_number, failure);
      failed = true;
    } catch (...) {
      result = UnknownExceptionLine(line_number);
      failed = true;
    }
    // Outside the translation's try: a failed write is the host's failure, not the module's.
    WriteLine(out, std::move(result));
  }
  tools::FinishOutput(out);
  if (failed) return kExitModuleFailed;
  return skipped ? kExitSkippedLines : kExitOk;
}

}  // namespace vtx::host
