// One draw of the process-wide generator against the same engine and distribution without the
// lock, and against the library's Mersenne Twister: what the lock costs, and what RANLUX costs.

#include <benchmark/benchmark.h>

#include <limits>
#include <random>

#include "bench_support.h"
#include "random/random_generator.h"

namespace {

void BM_NextRandom64(benchmark::State& state) {
  benchmark::DoNotOptimize(vtx::random::NextRandom64());  // seeds outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(vtx::random::NextRandom64());
}
BENCHMARK(BM_NextRandom64)->ThreadRange(1, 4);

// The module's engine and distribution are the standard ones, so the bare draw is the same job.
const bool checked = bench::AddCheck("random engine", [] {
  vtx::random::RandomEngine engine(12345);
  std::ranlux48 bare(12345);
  std::uniform_int_distribution<std::uint64_t> distribution(0, std::numeric_limits<std::uint64_t>::max());
  for (int i = 0; i < 100; ++i)
    if (distribution(engine) != distribution(bare)) return std::string("the engine is not std::ranlux48");
  return std::string();
});

void BM_Ranlux48UniformUnlocked(benchmark::State& state) {
  vtx::random::RandomEngine engine(12345);
  std::uniform_int_distribution<std::uint64_t> distribution(0, std::numeric_limits<std::uint64_t>::max());
  for (auto _ : state) benchmark::DoNotOptimize(distribution(engine));
}
BENCHMARK(BM_Ranlux48UniformUnlocked);

void BM_Mt19937_64Unlocked(benchmark::State& state) {
  std::mt19937_64 engine(12345);
  for (auto _ : state) benchmark::DoNotOptimize(engine());
}
BENCHMARK(BM_Mt19937_64Unlocked);

}  // namespace
