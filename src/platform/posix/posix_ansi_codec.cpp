#include "platform/ansi_codec.h"
#include "platform/text_codec.h"

namespace vtx::platform {

int ThreadAnsiToWide(const char* text, int length, char16_t* out, int capacity) {
  return Utf8ToWide(text, length, out, capacity);
}

int WideToThreadAnsi(const char16_t* text, int length, char* out, int capacity) {
  return WideToUtf8(text, length, out, capacity);
}

}  // namespace vtx::platform
