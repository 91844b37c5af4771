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

// The id whatever the call left in it: its status is not consulted, and a missing library
// leaves the default as well.
std::int32_t EngineLanguage(LanguageTagTrace& trace) {
  std::int32_t locale_id = kEnglishUnitedStates;
  platform::Status status = platform::kErrorSuccess;
  if (const auto get_property = GetPropertyImport().ResolveAs<settings::GetPropertyFunction>(status)) {
    trace.library_loaded = true;
    trace.property_status = get_property(settings::kEngineLanguageProperty, &locale_id);
  } else {
    trace.load_status = status;
  }
  return locale_id;
}

// The locale's name of `type`; nothing when the system gave none.
std::optional<std::string> LocaleName(platform::LocalePort& locale, platform::Lcid locale_id, std::uint32_t type,
                                      char (&buffer)[kLocaleNameBufferSize]) {
  int answer = 0;
  if (locale.GetLocaleInfoA(locale_id, type, buffer, kLocaleNameBufferSize, answer) != platform::kErrorSuccess)
    return std::nullopt;
  if (answer <= 0 || answer > kLocaleNameBufferSize) return std::nullopt;
  const auto count = static_cast<std::size_t>(answer);
  return std::string(buffer, buffer[count - 1] == '\0' ? std::strlen(buffer) : count);
}

}  // namespace

LanguageTagTrace TraceLanguageTag() {
  LanguageTagTrace trace;
  trace.locale_id = EngineLanguage(trace);
  const auto locale_id = static_cast<platform::Lcid>(trace.locale_id);
  platform::LocalePort& locale = *platform::Current().locale;
  char buffer[kLocaleNameBufferSize] = {};
  trace.language = LocaleName(locale, locale_id, platform::kLocaleSIso639LangName, buffer);
  if (trace.language) trace.tag = *trace.language + '-';
  trace.country = LocaleName(locale, locale_id, platform::kLocaleSIso3166CtryName, buffer);
  if (trace.country) trace.tag += *trace.country;
  return trace;
}

std::string MakeLanguageTag() { return TraceLanguageTag().tag; }

}  // namespace vtx::event_manager::google_analytics
