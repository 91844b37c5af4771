#pragma once

#include "platform/locale_port.h"

namespace vtx::platform::win32 {

class Win32Locale final : public LocalePort {
 public:
  Status GetLocaleInfoA(Lcid locale, std::uint32_t type, char* data, int size, int& written) override;
};

}  // namespace vtx::platform::win32
