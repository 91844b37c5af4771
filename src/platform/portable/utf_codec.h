#pragma once

#include <span>

// UTF-16 <-> UTF-8 conversion in portable C++, converting ill-formed input the way Windows does
// for code page 65001 with flags 0: a lone surrogate, and each maximal subpart of an ill-formed
// UTF-8 sequence, becomes one U+FFFD. The posix backend uses it; the Windows tests compare it
// with the real system calls, and name where Wine's answer differs.

namespace vtx::platform::portable {

// Same contract as WideToUtf8 / Utf8ToWide in platform/text_codec.h. WideToUtf8 stores whole
// blocks, so bytes of `out` past its answer (but within `capacity`) may change too.
int WideToUtf8(const char16_t* text, int length, char* out, int capacity);
int Utf8ToWide(const char* text, int length, char16_t* out, int capacity);

// The ways WideToUtf8 can take its units: one at a time everywhere, or in blocks of 8 or 16
// where the processor has the instructions. WideToUtf8 takes the widest this processor has;
// every way gives the same answer, which the tests check for each one the machine can run.
enum class WideToUtf8Blocks { kNone, kSse41, kAvx2 };

std::span<const WideToUtf8Blocks> AvailableWideToUtf8Blocks();
int WideToUtf8Using(WideToUtf8Blocks blocks, const char16_t* text, int length, char* out, int capacity);

}  // namespace vtx::platform::portable
