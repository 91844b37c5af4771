#include "random/random_generator.h"

#include <limits>
#include <mutex>

#include "platform/no_destructor.h"
#include "random/random_seed.h"

namespace vtx::random {
namespace {

struct Generator {
  std::mutex lock;
  RandomEngine engine;
  std::uniform_int_distribution<std::uint64_t> distribution;
  bool engine_seeded = false;
  bool distribution_set = false;
};

Generator& ProcessGenerator() {
  // Never destroyed: a draw during exit processing still finds it.
  static platform::NoDestructor<Generator> generator;
  return generator.get();
}

}  // namespace

void SeedEngine(RandomEngine& engine, std::uint64_t value) { engine.seed(static_cast<std::uint32_t>(value)); }

std::uint64_t NextRandom64() {
  Generator& generator = ProcessGenerator();
  std::lock_guard guard(generator.lock);
  if (!generator.engine_seeded) {
    SeedEngine(generator.engine, MakeRandomSeed());
    generator.engine_seeded = true;
  }
  if (!generator.distribution_set) {
    generator.distribution.param(
        std::uniform_int_distribution<std::uint64_t>::param_type(0, std::numeric_limits<std::uint64_t>::max()));
    generator.distribution_set = true;
  }
  return generator.distribution(generator.engine);
}

}  // namespace vtx::random
