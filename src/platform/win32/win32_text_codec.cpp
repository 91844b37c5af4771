#include <windows.h>

#include "platform/text_codec.h"
#include "platform/win32/wide_text.h"

namespace vtx::platform {

int WideToUtf8(const char16_t* text, int length, char* out, int capacity) {
  if (length < 0) return 0;  // the callers count; -1 would add the NUL
  return ::WideCharToMultiByte(CP_UTF8, 0, win32::AsWide(text), length, out, capacity, nullptr, nullptr);
}

int Utf8ToWide(const char* text, int length, char16_t* out, int capacity) {
  if (length < 0) return 0;
  return ::MultiByteToWideChar(CP_UTF8, 0, text, length, win32::AsWide(out), capacity);
}

}  // namespace vtx::platform
