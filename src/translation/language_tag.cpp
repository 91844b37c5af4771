#include "translation/language_tag.h"

#include <cstdint>
#include <cstring>

#include "frame/delayed_import.h"
#include "platform/backends.h"
#include "platform/no_destructor.h"
#include "translation/settings_library.h"

namespace vtx::event_manager::google_analytics {
namespace {

constexpr std::int32_t kEnglishUnitedStates = 1033;
constexpr int kLocaleNameBufferSize = 100;

// The settings library is loaded on first use; until it can be loaded, each call tries again.
gamification::detail::DelayedImport& GetPropertyImport() {
  static platform::NoDestructor<gamification::detail::DelayedImport> import(settings::kLibraryName,
                                                                           settings::kGetPropertySymbol);
  return import.get();
}

std::int32_t EngineLanguage() {
  // A status is not reported: whatever the call left in the id is used, and a missing library
  // leaves it alone as well.
  std::int32_t locale_id = kEnglishUnitedStates;
  platform::Status status = platform::kErrorSuccess;
  if (const auto get_property = GetPropertyImport().ResolveAs<settings::GetPropertyFunction>(status))
    get_property(settings::kEngineLanguageProperty, &locale_id);
  return locale_id;
}

// Appends the locale's name of `type` to `tag`; false when the system gave none.
bool AppendLocaleName(platform::LocalePort& locale, platform::Lcid locale_id, std::uint32_t type,
                      char (&buffer)[kLocaleNameBufferSize], std::string& tag) {
  int answer = 0;
  if (locale.GetLocaleInfoA(locale_id, type, buffer, kLocaleNameBufferSize, answer) != platform::kErrorSuccess)
    return false;
  if (answer <= 0 || answer > kLocaleNameBufferSize) return false;
  const auto count = static_cast<std::size_t>(answer);
  tag.append(buffer, buffer[count - 1] == '\0' ? std::strlen(buffer) : count);
  return true;
}

}  // namespace

std::string MakeLanguageTag() {
  const auto locale_id = static_cast<platform::Lcid>(EngineLanguage());
  platform::LocalePort& locale = *platform::Current().locale;
  char buffer[kLocaleNameBufferSize] = {};
  std::string tag;
  if (AppendLocaleName(locale, locale_id, platform::kLocaleSIso639LangName, buffer, tag)) tag += '-';
  AppendLocaleName(locale, locale_id, platform::kLocaleSIso3166CtryName, buffer, tag);
  return tag;
}

}  // namespace vtx::event_manager::google_analytics
