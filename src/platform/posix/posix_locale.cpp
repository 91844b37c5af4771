#include "platform/posix/posix_locale.h"

#include <unicode/uloc.h>

#include <cstring>
#include <string>

namespace vtx::platform::posix {
namespace {

constexpr Lcid kLocaleInvariant = 0x007F;
constexpr char kInvariantLanguage[] = "iv";
constexpr char kInvariantCountry[] = "IV";

// LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT and the custom defaults: Windows
// answers the current locale's information for each.
bool IsDefaultAlias(Lcid locale) {
  switch (locale) {
    case 0x0000:
    case 0x0400:
    case 0x0800:
    case 0x0C00:
    case 0x1000:
    case 0x1400: return true;
    default: return false;
  }
}

// ICU's name of a known identifier; empty when Windows would not know it.
std::string IcuLocaleOf(Lcid locale) {
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  if (IsDefaultAlias(locale)) {
    const char* current = uloc_getDefault();
    return current != nullptr ? std::string(current) : std::string();
  }
  const int32_t length = uloc_getLocaleForLCID(locale, name, sizeof name, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return {};
  if (uloc_getLCID(name) != locale) return {};
  return name;
}

std::string LanguageOf(const std::string& icu_locale) {
  char language[ULOC_LANG_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLanguage(icu_locale.c_str(), language, sizeof language, &status);
  return U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING ? std::string(language) : std::string();
}

std::string CountryOf(const std::string& icu_locale) {
  char country[ULOC_COUNTRY_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getCountry(icu_locale.c_str(), country, sizeof country, &status);
  if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING && country[0] != '\0') return country;

  char full[ULOC_FULLNAME_CAPACITY] = {};
  status = U_ZERO_ERROR;
  uloc_addLikelySubtags(icu_locale.c_str(), full, sizeof full, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  status = U_ZERO_ERROR;
  uloc_getCountry(full, country, sizeof country, &status);
  return U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING ? std::string(country) : std::string();
}

// The name of `type` for the locale; empty when Windows would not know the locale.
std::string NameOf(Lcid locale, std::uint32_t type) {
  const bool language = type == kLocaleSIso639LangName;
  if (locale == kLocaleInvariant) return language ? kInvariantLanguage : kInvariantCountry;
  const std::string icu_locale = IcuLocaleOf(locale);
  if (icu_locale.empty()) return {};
  return language ? LanguageOf(icu_locale) : CountryOf(icu_locale);
}

}  // namespace

Status PosixLocale::GetLocaleInfoA(Lcid locale, std::uint32_t type, char* data, int size, int& written) {
  if (type != kLocaleSIso639LangName && type != kLocaleSIso3166CtryName) return kErrorInvalidFlags;
  if (size < 0 || (size > 0 && data == nullptr)) return kErrorInvalidParameter;

  const std::string name = NameOf(locale, type);
  if (name.empty()) return kErrorInvalidParameter;

  const int needed = static_cast<int>(name.size()) + 1;
  if (size == 0) {
    written = needed;
    return kErrorSuccess;
  }
  if (size < needed) return kErrorInsufficientBuffer;
  std::memcpy(data, name.c_str(), static_cast<std::size_t>(needed));
  written = needed;
  return kErrorSuccess;
}

}  // namespace vtx::platform::posix
