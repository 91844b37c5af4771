#include "engine_language.h"

#include "frame/delayed_import.h"
#include "translation/settings_library.h"

namespace vtx::inspect::capture {
namespace {

// What the module takes when the library gives nothing.
constexpr std::int32_t kDefaultLanguage = 1033;

}  // namespace

std::optional<EngineLanguage> ReadEngineLanguage() {
  gamification::detail::DelayedImport import(settings::kLibraryName, settings::kGetPropertySymbol);
  platform::Status status = platform::kErrorSuccess;
  const auto get_property = import.ResolveAs<settings::GetPropertyFunction>(status);
  if (get_property == nullptr) return std::nullopt;
  // As the module asks: whatever the call leaves in the id is what the hit takes.
  std::int32_t language = kDefaultLanguage;
  EngineLanguage answered;
  answered.answer = get_property(settings::kEngineLanguageProperty, &language);
  if (answered.answer == settings::kPropertyFound || language != kDefaultLanguage) answered.language = language;
  return answered;
}

}  // namespace vtx::inspect::capture
