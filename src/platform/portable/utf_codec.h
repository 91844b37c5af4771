#pragma once

// UTF-16 <-> UTF-8 conversion in portable C++, converting ill-formed input the way Windows does
// for code page 65001 with flags 0. The posix backend uses it; the Windows tests compare it with
// the real system calls.

namespace vtx::platform::portable {

// Same contract as WideToUtf8 / Utf8ToWide in platform/text_codec.h.
int WideToUtf8(const char16_t* text, int length, char* out, int capacity);
int Utf8ToWide(const char* text, int length, char16_t* out, int capacity);

}  // namespace vtx::platform::portable
