#include "info_command.h"

#include <exception>

#include <gamification/exceptions.h>

#include "frame/version_check.h"
#include "version_command.h"

namespace vtx::host {
namespace {

template <class Create>
void PrintTranslatorAnswer(std::FILE* out, const char* operation, Create create) {
  try {
    auto translator = create();
    std::fprintf(out, "%-28s %s\n", operation, translator ? "a translator" : "null");
  } catch (const exceptions::detail::base& failure) {
    std::fprintf(out, "%-28s error %d: %s\n", operation, static_cast<int>(failure.code()), failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(out, "%-28s exception: %s\n", operation, failure.what());
  }
}

}  // namespace

int RunInfo(const ModuleSession& session, std::FILE* out) {
  std::shared_ptr<gamification::IModule> module = session.CreateModule();
  const long shared_count = module.use_count();
  gamification::IModule* raw = session.CreateModuleRaw();
  const long count_after_raw = module.use_count();
  std::shared_ptr<gamification::IModule> second = session.CreateModule();
  const long count_after_second = module.use_count();
  second.reset();

  const std::int32_t configuration = module->GetBuildConfiguration();
  std::fprintf(out, "%-28s %s\n", "module file", session.file_name().c_str());
  std::fprintf(out, "%-28s %s\n", "module file version", ModuleFileVersionText(session.file_name()).c_str());
  std::fprintf(out, "%-28s %s, %s\n", "exports", gamification::detail::kCreateModuleSymbol,
               gamification::detail::kCreateModuleRawSymbol);
  std::fprintf(out, "%-28s %s\n", "same object from both", raw == module.get() ? "yes" : "no");
  std::fprintf(out, "%-28s %ld after CreateModule, %ld after the raw factory, %ld after a second CreateModule\n",
               "use count", shared_count, count_after_raw, count_after_second);
  std::fprintf(out, "%-28s %d\n", "GetBaseIfcVersion", static_cast<int>(module->GetBaseIfcVersion()));
  std::fprintf(out, "%-28s inside %s\n", "GetModuleAddress", ifc::ModuleFileName(module->GetModuleAddress()).c_str());
  std::fprintf(out, "%-28s %d\n", "GetIfcVersion", static_cast<int>(module->GetIfcVersion()));
  std::fprintf(out, "%-28s %d (%s)\n", "GetBuildConfiguration", static_cast<int>(configuration),
               (configuration & kDebugBuildConfigurationBit) != 0 ? "debug" : "release");
  std::fprintf(out, "%-28s %d\n", "GetModuleIfcVersion", static_cast<int>(module->GetModuleIfcVersion()));
  PrintTranslatorAnswer(out, "CreateZorbelTranslator", [&] { return module->CreateZorbelTranslator(); });
  PrintTranslatorAnswer(out, "CreateGaTranslator", [&] { return module->CreateGaTranslator(); });
  return 0;
}

}  // namespace vtx::host
