#pragma once

#include "platform/locale_port.h"

namespace vtx::platform::posix {

// Locale names from ICU's table of Windows locale identifiers. An identifier counts as known only
// when ICU maps its name back to the same identifier: ICU falls back to the bare language for an
// unknown sublanguage, where Windows refuses the identifier. A language-only (neutral) identifier
// takes the country of its likely full locale, as Windows gives it its default country. The
// aliases of the user's and the system's default locale answer the names of ICU's default locale,
// and the invariant locale answers "iv" and "IV" as on Windows. Other identifiers' names are
// looked up once per process and kept (ICU's table does not change), in a fixed lock-free table.
class PosixLocale final : public LocalePort {
 public:
  Status GetLocaleInfoA(Lcid locale, std::uint32_t type, char* data, int size, int& written) override;
};

}  // namespace vtx::platform::posix
