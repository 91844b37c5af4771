#pragma once

namespace vtx::platform {

// UTF-16 to UTF-8 and back, with the semantics of WideCharToMultiByte and MultiByteToWideChar for
// code page 65001 (UTF-8) and flags 0: ill-formed input becomes U+FFFD (one for each lone
// surrogate, and one for each maximal subpart of ill-formed UTF-8), a length of -1 is not
// accepted (callers count), `capacity` 0 asks for the size. Both answer the number of units
// written (or needed), 0 on failure (a negative length, a buffer that is too small).
int WideToUtf8(const char16_t* text, int length, char* out, int capacity);
int Utf8ToWide(const char* text, int length, char16_t* out, int capacity);

}  // namespace vtx::platform
