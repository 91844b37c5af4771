// The process-wide generator from many threads at once. A program of its own: the generator is
// seeded once per process, by the first draw, which must see the fake sources.

#include "random/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "fake_system_info.h"
#include "platform/backends.h"
#include "random/random_seed.h"

namespace vtx::random {
namespace {

TEST(NextRandom64, ManyThreadsSeedOnceAndShareOneSequence) {
  FakeSystemInfo system;
  system.frequency = kFrequency;
  system.counters = {kCounter, std::nullopt};
  system.thread_id = 0x5EED;
  platform::ScopedBackends scope(platform::Backends{nullptr, nullptr, nullptr, nullptr, nullptr, &system});

  constexpr int kThreads = 16;
  constexpr int kDraws = 500;
  std::vector<std::vector<std::uint64_t>> drawn(kThreads);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kDraws; ++i) drawn[t].push_back(NextRandom64());
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(system.thread_id_reads, 1);  // one seeding

  // The draws are those of one engine seeded with the low 32 bits of the seed these sources give,
  // each handed out once.
  // Both numbers were worked out by first_draws.py, apart from the standard library: the seed
  // lies above 2^32, so an engine seeded with the whole value would start another sequence.
  constexpr std::uint64_t kSeed = 225457227256902;
  constexpr std::uint32_t kSeedLow32 = 1508987974;
  system.counters = {kCounter, std::nullopt};
  EXPECT_EQ(MakeRandomSeed(), kSeed);
  RandomEngine engine(kSeedLow32);
  std::uniform_int_distribution<std::uint64_t> distribution(0, std::numeric_limits<std::uint64_t>::max());
  std::vector<std::uint64_t> expected;
  for (int i = 0; i < kThreads * kDraws; ++i) expected.push_back(distribution(engine));
  std::vector<std::uint64_t> all;
  for (const auto& values : drawn) all.insert(all.end(), values.begin(), values.end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);

  // Later draws go on in the same sequence.
  const std::uint64_t next = distribution(engine);
  EXPECT_EQ(NextRandom64(), next);
  EXPECT_EQ(system.thread_id_reads, 2);  // the reference seed above, no second seeding
}

}  // namespace
}  // namespace vtx::random
