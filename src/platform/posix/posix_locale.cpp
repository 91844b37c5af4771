#include "platform/posix/posix_locale.h"

#include <unicode/uloc.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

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

// Both names of one identifier; empty when Windows would not know the locale. ICU's answers
// fit its capacities, so a longer one is treated as none.
struct LocaleNames {
  char language[ULOC_LANG_CAPACITY] = {};
  char country[ULOC_COUNTRY_CAPACITY] = {};

  [[nodiscard]] std::string_view Of(std::uint32_t type) const {
    return type == kLocaleSIso639LangName ? std::string_view(language) : std::string_view(country);
  }
};

template <std::size_t Size>
void CopyName(const std::string& name, char (&to)[Size]) {
  if (name.size() < Size) std::memcpy(to, name.c_str(), name.size() + 1);
}

LocaleNames ComputeNames(Lcid locale) {
  LocaleNames names;
  if (locale == kLocaleInvariant) {
    CopyName(kInvariantLanguage, names.language);
    CopyName(kInvariantCountry, names.country);
    return names;
  }
  const std::string icu_locale = IcuLocaleOf(locale);
  if (icu_locale.empty()) return names;
  CopyName(LanguageOf(icu_locale), names.language);
  CopyName(CountryOf(icu_locale), names.country);
  return names;
}

// The names of each identifier, worked out once per process: ICU's table does not change while a
// process runs, and looking a name up costs microseconds where every analytics hit asks. Lock-free
// for readers, so threads translating at once only read shared lines; a fixed table of slots, so
// it needs no heap and any identifiers a host may pass cannot grow it (when an identifier's probe
// slots are all taken its names are simply worked out each time).
class NameCache {
 public:
  LocaleNames Get(Lcid locale) {
    const std::size_t first = Hash(locale);
    for (std::size_t probe = 0; probe < kProbes; ++probe) {
      Slot& slot = slots_[(first + probe) % kSlots];
      State state = slot.state.load(std::memory_order_acquire);
      if (state == kEmpty) {
        const LocaleNames names = ComputeNames(locale);
        if (slot.state.compare_exchange_strong(state, kWriting, std::memory_order_acquire)) {
          slot.locale = locale;
          slot.names = names;
          slot.state.store(kReady, std::memory_order_release);
          return names;
        }
        // Another thread took the slot meanwhile; it may hold this identifier.
        if (state == kReady && slot.locale == locale) return slot.names;
        if (state == kWriting) return names;
        continue;
      }
      if (state == kReady && slot.locale == locale) return slot.names;
      // Being written: possibly this identifier; not worth waiting for.
      if (state == kWriting) return ComputeNames(locale);
    }
    return ComputeNames(locale);
  }

 private:
  using State = std::uint8_t;
  static constexpr State kEmpty = 0;
  static constexpr State kWriting = 1;
  static constexpr State kReady = 2;
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::size_t kProbes = 8;

  // Written once, while `state` is kWriting; read only once it is kReady.
  struct Slot {
    std::atomic<State> state{kEmpty};
    Lcid locale = 0;
    LocaleNames names;
  };

  static std::size_t Hash(Lcid locale) { return static_cast<std::size_t>((locale * 2654435761U) >> 22) % kSlots; }

  std::array<Slot, kSlots> slots_{};
};

NameCache& Names() {
  // Constant-initialised and trivially destroyed: nothing runs at load or unload.
  static constinit NameCache cache;
  return cache;
}

// The name of `type` for the locale; empty when Windows would not know the locale. The
// default-locale aliases follow ICU's default locale, which a process may change, so they are
// looked up each time.
std::string NameOf(Lcid locale, std::uint32_t type) {
  const bool language = type == kLocaleSIso639LangName;
  if (IsDefaultAlias(locale)) {
    const std::string icu_locale = IcuLocaleOf(locale);
    if (icu_locale.empty()) return {};
    return language ? LanguageOf(icu_locale) : CountryOf(icu_locale);
  }
  return std::string(Names().Get(locale).Of(type));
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
