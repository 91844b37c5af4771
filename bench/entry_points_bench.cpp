// Obtaining the module after the first call: CreateModule should cost what copying a shared
// pointer costs, and the raw factory two pointer reads.

#include <benchmark/benchmark.h>

#include <memory>

#include <gamification/exports.h>

namespace {

void BM_CreateModule(benchmark::State& state) {
  benchmark::DoNotOptimize(vtx::gamification::detail::CreateModule());
  for (auto _ : state) benchmark::DoNotOptimize(vtx::gamification::detail::CreateModule());
}
BENCHMARK(BM_CreateModule)->ThreadRange(1, 4);

void BM_CreateModuleRaw(benchmark::State& state) {
  benchmark::DoNotOptimize(CreateGamificationModuleRaw());
  for (auto _ : state) benchmark::DoNotOptimize(CreateGamificationModuleRaw());
}
BENCHMARK(BM_CreateModuleRaw)->ThreadRange(1, 4);

// The peer: a copy of a shared pointer that lives elsewhere.
void BM_CopySharedPointer(benchmark::State& state) {
  static const std::shared_ptr<int> shared = std::make_shared<int>(1);
  for (auto _ : state) benchmark::DoNotOptimize(std::shared_ptr<int>(shared));
}
BENCHMARK(BM_CopySharedPointer)->ThreadRange(1, 4);

}  // namespace
