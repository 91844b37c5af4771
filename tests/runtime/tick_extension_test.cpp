// The 64-bit tick count the XP runtime makes from GetTickCount's wrapping 32-bit one.
#include "tick_extension.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct Step {
  std::uint32_t reading;
  std::uint64_t answer;  // what the call answers
  std::uint64_t latest;  // what it leaves as the latest count
};

struct Sequence {
  const char* name;
  std::uint64_t latest;
  std::vector<Step> steps;
};

TEST(TickExtension, PlacesEachReadingByItsDistanceFromTheLatestCount) {
  const std::vector<Sequence> sequences = {
      {"the first reading is the count since boot", 0, {{123456, 123456, 123456}}},
      {"a first reading past 2^31 is no step back", 0, {{0xF0000000u, 0xF0000000u, 0xF0000000u}}},
      {"forward without a wrap", 1000, {{1500, 1500, 1500}, {1500, 1500, 1500}}},
      {"across the wrap into the next 2^32",
       0xFFFFFFF0u,
       {{0x10, 0x100000010u, 0x100000010u}, {0x20, 0x100000020u, 0x100000020u}}},
      {"a second wrap", 0x1FFFFFF00u, {{0x5, 0x200000005u, 0x200000005u}}},
      {"a reading taken before another thread's answer is answered as it is",
       0x100000010u,
       {{0xFFFFFFF8u, 0xFFFFFFF8u, 0x100000010u}, {0x0C, 0x10000000Cu, 0x100000010u}}},
      {"2^31 - 1 ahead is still forward", 0x80000000u, {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}}},
      {"2^31 ahead counts as behind", 0x180000000u, {{0x0, 0x100000000u, 0x180000000u}}},
  };
  for (const Sequence& sequence : sequences) {
    std::uint64_t latest = sequence.latest;
    for (const Step& step : sequence.steps) {
      EXPECT_EQ(gamification_extend_tick_count(&latest, step.reading), step.answer)
          << sequence.name << ", reading " << step.reading;
      EXPECT_EQ(latest, step.latest) << sequence.name << ", reading " << step.reading;
    }
  }
}

// Threads share one latest count while a clock passes its wrap: every answer of every thread must
// be its own reading in the right 2^32 span, and the latest count the newest reading. Each thread
// takes two readings and places the newer one first, so that readings older than the latest
// count arrive all the time, beside those that race other threads to move it.
TEST(TickExtensionConcurrency, ThreadsCrossingTheWrapAgree) {
  constexpr int kThreads = 8;
  constexpr std::uint32_t kStart = 0xFFFFF000u;
  constexpr std::uint32_t kTicks = 0x2000;  // the clock ends at 0x1000 in the next span
  std::uint64_t latest = kStart;
  std::atomic<std::uint32_t> clock{kStart};
  std::atomic<int> wrong{0};
  const auto place = [&](std::uint32_t reading) {
    const std::uint64_t expected = reading >= kStart ? std::uint64_t{reading} : std::uint64_t{reading} + 0x100000000u;
    if (gamification_extend_tick_count(&latest, reading) != expected) {
      wrong.fetch_add(1);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (std::uint32_t i = 0; i < kTicks / kThreads / 2; ++i) {
        const std::uint32_t older = clock.fetch_add(1) + 1;
        const std::uint32_t newer = clock.fetch_add(1) + 1;
        place(newer);
        place(older);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(latest, 0x100001000u);
}

}  // namespace
