#pragma once

#include <cstdint>
#include <random>

namespace vtx::random {

// The generator's engine: RANLUX with 48-bit words.
using RandomEngine = std::ranlux48;

// Seeds `engine` from one value with the engine's own procedure, fed the low 32 bits of `value`
// only (0 there selects the engine's default seed). The generator's sequences are defined by those
// 32 bits; the standard library reduces the whole value instead, so a clock count or a draw above
// 2^32 would otherwise start another sequence.
void SeedEngine(RandomEngine& engine, std::uint64_t value);

// The next value, uniformly distributed over all 64-bit numbers, of the process-wide generator.
// Thread-safe: every draw runs under the generator's lock, and the first one seeds the engine
// with MakeRandomSeed.
std::uint64_t NextRandom64();

}  // namespace vtx::random
