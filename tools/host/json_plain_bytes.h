#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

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

}  // namespace vtx::host
