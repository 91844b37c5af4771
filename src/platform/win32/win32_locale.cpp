#include "platform/win32/win32_locale.h"

#include <windows.h>

namespace vtx::platform::win32 {

Status Win32Locale::GetLocaleInfoA(Lcid locale, std::uint32_t type, char* data, int size, int& written) {
  const int answer = ::GetLocaleInfoA(locale, type, data, size);
  if (answer == 0) {
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? error : kErrorInvalidParameter;
  }
  written = answer;
  return kErrorSuccess;
}

}  // namespace vtx::platform::win32
