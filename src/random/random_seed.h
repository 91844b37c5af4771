#pragma once

#include <cstdint>

namespace vtx::random {

// A seed distilled from the monotonic clock, the thread id, the memory status, the free disk
// space of the current folder, the system times, the performance counter and 8 bytes of the
// cryptographic provider, mixed into an engine of the generator's kind. Every source but the
// clock and the thread id is skipped when its call fails. The seed is never written anywhere.
std::uint64_t MakeRandomSeed();

// Replaces a mixed value whose low 32 bits are 0, which would seed the engine like its default.
inline constexpr std::uint32_t kDefaultEngineSeed = 19780503u;

}  // namespace vtx::random
