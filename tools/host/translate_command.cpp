#include "translate_command.h"

#include <exception>
#include <string>

#include "event_lines.h"

namespace vtx::host {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitModuleFailed = 1;

void WriteLine(std::FILE* out, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

}  // namespace

int RunTranslate(const ModuleSession& session, std::istream& events, std::FILE* out, std::FILE* errors) {
  // Made before any event is read: the module loads and hands out translators without the
  // telemetry library, which it loads only for the first event it can translate.
  std::shared_ptr<event_manager::zorbel::IEventTranslator> translator = session.CreateModule()->CreateZorbelTranslator();
  if (!translator) throw std::runtime_error("CreateZorbelTranslator answered no translator");

  bool skipped = false;
  bool failed = false;
  std::string line;
  for (std::uint64_t line_number = 1; std::getline(events, line); ++line_number) {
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
    try {
      const std::shared_ptr<event_manager::IEvent> host_event = event;
      WriteLine(out, ResultLine(line_number, translator->Translate(host_event)));
    } catch (const std::exception& failure) {
      WriteLine(out, ExceptionLine(line_number, failure));
      failed = true;
    } catch (...) {
      WriteLine(out, UnknownExceptionLine(line_number));
      failed = true;
    }
  }
  std::fflush(out);
  if (failed) return kExitModuleFailed;
  return skipped ? kExitSkippedLines : kExitOk;
}

}  // namespace vtx::host
