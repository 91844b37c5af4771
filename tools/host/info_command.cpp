#include "info_command.h"

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>

#include <gamification/exceptions.h>

#include "checked_output.h"
#include "frame/error_names.h"
#include "exit_status.h"
#include "printf_format.h"
#include "quoted_text.h"
#include "frame/version_check.h"
#include "version_command.h"

namespace vtx::host {
namespace {

// printf into `out`, each line checked as it is written: a C runtime that writes at once (the
// Windows one, into a pipe) has forgotten why by the time the output is finished.
GAMIFICATION_PRINTF_FORMAT(2, 3) void Print(std::FILE* out, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  tools::WriteText(out, text);
}

// Prints what the factory `operation` answered; answers whether it made a translator, and says
// on `errors` why not.
template <class Create>
bool PrintTranslatorAnswer(std::FILE* out, std::FILE* errors, const char* operation, Create create) {
  try {
    auto translator = create();
    Print(out, "%-28s %s\n", operation, translator ? "a translator" : "null");
    if (translator) return true;
    std::fprintf(errors, "gamification-host: %s answered no translator\n", operation);
  } catch (const exceptions::detail::base& failure) {
    // A code of -1 is none; the others are Windows errors.
    const std::string code = failure.code() < 0 ? std::string("no error code")
                                                : "error " + DescribeError(static_cast<std::uint32_t>(failure.code()));
    Print(out, "%-28s %s: %s\n", operation, code.c_str(), failure.what());
    std::fprintf(errors, "gamification-host: %s failed: %s (%s)\n", operation,
                 tools::QuotedForMessage(failure.what(), 1000).c_str(), code.c_str());
  } catch (const std::exception& failure) {
    Print(out, "%-28s exception: %s\n", operation, failure.what());
    std::fprintf(errors, "gamification-host: %s failed: %s\n", operation,
                 tools::QuotedForMessage(failure.what(), 1000).c_str());
  }
  return false;
}

}  // namespace

int RunInfo(const ModuleSession& session, std::FILE* out, std::FILE* errors) {
  std::shared_ptr<gamification::IModule> module = session.CreateModule();
  const long shared_count = module.use_count();
  gamification::IModule* raw = session.CreateModuleRaw();
  const long count_after_raw = module.use_count();
  std::shared_ptr<gamification::IModule> second = session.CreateModule();
  const long count_after_second = module.use_count();
  second.reset();

  const std::int32_t configuration = module->GetBuildConfiguration();
  Print(out, "%-28s %s\n", "module file", session.file_name().c_str());
  Print(out, "%-28s %s\n", "module file version", ModuleFileVersionText(session.file_name()).c_str());
  Print(out, "%-28s %s, %s\n", "exports", gamification::detail::kCreateModuleSymbol,
        gamification::detail::kCreateModuleRawSymbol);
  Print(out, "%-28s %s\n", "same object from both", raw == module.get() ? "yes" : "no");
  Print(out, "%-28s %ld after CreateModule, %ld after the raw factory, %ld after a second CreateModule\n", "use count",
        shared_count, count_after_raw, count_after_second);
  Print(out, "%-28s %d\n", "GetBaseIfcVersion", static_cast<int>(module->GetBaseIfcVersion()));
  Print(out, "%-28s inside %s\n", "GetModuleAddress", ifc::ModuleFileName(module->GetModuleAddress()).c_str());
  Print(out, "%-28s %d\n", "GetIfcVersion", static_cast<int>(module->GetIfcVersion()));
  Print(out, "%-28s %d (%s)\n", "GetBuildConfiguration", static_cast<int>(configuration),
        (configuration & kDebugBuildConfigurationBit) != 0 ? "debug" : "release");
  Print(out, "%-28s %d\n", "GetModuleIfcVersion", static_cast<int>(module->GetModuleIfcVersion()));
  const bool telemetry =
      PrintTranslatorAnswer(out, errors, "CreateZorbelTranslator", [&] { return module->CreateZorbelTranslator(); });
  const bool analytics =
      PrintTranslatorAnswer(out, errors, "CreateGaTranslator", [&] { return module->CreateGaTranslator(); });
  return telemetry && analytics ? tools::kExitOk : tools::kExitFailure;
}

}  // namespace vtx::host
