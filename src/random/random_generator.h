#pragma once

#include <cstdint>
#include <random>

namespace vtx::random {

// The generator's engine: RANLUX with 48-bit words.
using RandomEngine = std::ranlux48;

// The next value, uniformly distributed over all 64-bit numbers, of the process-wide generator.
// Thread-safe: every draw runs under the generator's lock, and the first one seeds the engine
// with MakeRandomSeed.
std::uint64_t NextRandom64();

}  // namespace vtx::random
