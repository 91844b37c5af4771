#pragma once

namespace vtx::platform {

// Text of the thread's ANSI code page (CP_THREAD_ACP) to UTF-16 and back, flags 0, as
// MultiByteToWideChar and WideCharToMultiByte answer: the number of units written (or needed
// when `capacity` is 0), 0 on failure. Narrow text is UTF-8 on Linux, so the posix backend's ANSI
// code page is UTF-8.
int ThreadAnsiToWide(const char* text, int length, char16_t* out, int capacity);
int WideToThreadAnsi(const char16_t* text, int length, char* out, int capacity);

}  // namespace vtx::platform
