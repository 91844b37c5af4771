#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// A Windows locale identifier: language in bits 0-9, sublanguage in bits 10-15, sort order in
// bits 16-19.
using Lcid = std::uint32_t;

// GetLocaleInfoA information types.
inline constexpr std::uint32_t kLocaleSIso639LangName = 0x59;
inline constexpr std::uint32_t kLocaleSIso3166CtryName = 0x5A;

// Locale information, in the terms of the Windows call of the same name.
class LocalePort {
 public:
  virtual ~LocalePort() = default;

  // Writes the locale's name of `type` and its NUL into `data`, at most `size` bytes, and sets
  // `written` to the bytes written including the NUL; `size` 0 only asks for that count. `written`
  // is untouched on failure: kErrorInvalidParameter for a locale the system does not know,
  // kErrorInsufficientBuffer, kErrorInvalidFlags for a type the backend does not answer (other
  // backends than win32 answer only the two types above).
  virtual Status GetLocaleInfoA(Lcid locale, std::uint32_t type, char* data, int size, int& written) = 0;
};

}  // namespace vtx::platform
