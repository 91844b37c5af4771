#include <windows.h>

#include "platform/ansi_codec.h"
#include "platform/win32/wide_text.h"

namespace vtx::platform {

int ThreadAnsiToWide(const char* text, int length, char16_t* out, int capacity) {
  if (length < 0) return 0;
  return ::MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, win32::AsWide(out), capacity);
}

int WideToThreadAnsi(const char16_t* text, int length, char* out, int capacity) {
  if (length < 0) return 0;
  return ::WideCharToMultiByte(CP_THREAD_ACP, 0, win32::AsWide(text), length, out, capacity, nullptr, nullptr);
}

}  // namespace vtx::platform
