#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vtx::host {

// Whether the eight bytes at `at` (eight must be there) stand in a JSON text as they are: ASCII,
// no control, no quote, no backslash. The usual tests for a zero byte and for a byte below a
// bound, on a whole word.
inline bool ArePlainJsonBytes(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t below_blank = (word - kOnes * 0x20) & ~word & kHighs;
  return ((word & kHighs) | below_blank | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) == 0;
}

// How many of the bytes at `at` (of `size`) stand in a JSON text as they are, from the start, in
// steps of eight or, with 16-byte vectors, sixteen; the bytes after the answer are left to a byte
// by byte look.
inline std::size_t PlainJsonPrefix(const char* at, std::size_t size) {
  std::size_t done = 0;
#if defined(__SSE2__)
  // A signed comparison below the blank catches the controls and every byte from 0x80 at once.
  const __m128i blank = _mm_set1_epi8(0x20), quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  while (size - done >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + done));
    const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, blank),
                                         _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    if (_mm_movemask_epi8(special) != 0) return done;
    done += 16;
  }
#endif
  while (size - done >= 8 && ArePlainJsonBytes(at + done)) done += 8;
  return done;
}

}  // namespace vtx::host
