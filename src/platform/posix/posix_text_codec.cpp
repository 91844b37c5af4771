#include "platform/portable/utf_codec.h"
#include "platform/text_codec.h"

namespace vtx::platform {

int WideToUtf8(const char16_t* text, int length, char* out, int capacity) {
  return portable::WideToUtf8(text, length, out, capacity);
}

int Utf8ToWide(const char* text, int length, char16_t* out, int capacity) {
  return portable::Utf8ToWide(text, length, out, capacity);
}

}  // namespace vtx::platform
