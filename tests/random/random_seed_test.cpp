#include "random/random_seed.h"

#include <gtest/gtest.h>

#include "fake_system_info.h"
#include "platform/backends.h"
#include "random/random_generator.h"

namespace vtx::random {
namespace {

// The first draw of an engine of the generator's kind seeded with `seed`.
std::uint64_t FirstDraw(std::uint64_t seed) { return RandomEngine(seed)(); }

std::array<std::uint8_t, 8> LittleEndian(std::uint64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// The value that, mixed into an engine seeded with `seed`, reseeds it with `next`; `high` fills
// the upper 32 bits, which must not count.
std::uint64_t Reseeding(std::uint64_t seed, std::uint32_t next, std::uint64_t high = 0xABCD0000ull << 32) {
  return high | (static_cast<std::uint32_t>(FirstDraw(seed)) ^ next);
}

class RandomSeedTest : public ::testing::Test {
 protected:
  RandomSeedTest() : scope_(platform::Backends{nullptr, nullptr, nullptr, nullptr, nullptr, &system_}) {
    system_.frequency = kFrequency;
    system_.counters = {kCounter, std::nullopt};  // the clock, then no performance counter
  }

  FakeSystemInfo system_;
  platform::ScopedBackends scope_;
};

TEST_F(RandomSeedTest, WithEveryOptionalSourceFailingTheClockAndThreadIdRemain) {
  // A thread id that cancels the clock's first draw leaves x = 0, which reseeds with the default
  // seed; nothing else is mixed, so the seed is the default engine's first draw.
  system_.thread_id = static_cast<std::uint32_t>(FirstDraw(kClockNanoseconds));
  EXPECT_EQ(MakeRandomSeed(), RandomEngine()());
  EXPECT_EQ(RandomEngine(kDefaultEngineSeed)(), RandomEngine()());

  // Another thread id gives another seed.
  system_.counters = {kCounter, std::nullopt};
  system_.thread_id ^= 1;
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(1));
}

TEST_F(RandomSeedTest, MixesEverySourceInOrderByItsLow32Bits) {
  // Each source is chosen so that it reseeds the engine with the next number of this chain, so
  // the result tells whether every source took part, in order.
  system_.thread_id = static_cast<std::uint32_t>(Reseeding(kClockNanoseconds, 3, 0));
  platform::MemoryStatus memory;
  memory.available_physical = Reseeding(3, 5);
  memory.available_page_file = Reseeding(5, 7);
  memory.total_physical = 123;  // not a source
  system_.memory = memory;
  system_.disk = platform::DiskFreeSpace{Reseeding(7, 9), 1, 2};
  system_.times = platform::SystemTimes{Reseeding(9, 11), Reseeding(11, 13), Reseeding(13, 15)};
  system_.counters = {kCounter, static_cast<std::int64_t>(Reseeding(15, 17, 0x1234ull << 32))};
  system_.crypt_context = true;
  // The cryptographic bytes XOR a draw reseed directly: the draw XOR these is 19.
  system_.crypt_bytes = LittleEndian(FirstDraw(17) ^ 19);

  EXPECT_EQ(MakeRandomSeed(), FirstDraw(19));
  EXPECT_EQ(system_.provider_name, u"Microsoft Base Cryptographic Provider v1.0");
  EXPECT_EQ(system_.provider_type, 1u);
  EXPECT_EQ(system_.provider_flags, 0xF0000040u);
  EXPECT_EQ(system_.contexts_open, 0);
}

TEST_F(RandomSeedTest, AFailedRandomReadStillReleasesTheContext) {
  system_.thread_id = static_cast<std::uint32_t>(Reseeding(kClockNanoseconds, 3, 0));
  system_.crypt_context = true;
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(3));
  EXPECT_EQ(system_.contexts_open, 0);
}

TEST_F(RandomSeedTest, AClockThatCannotBeReadSeedsWithTheDefault) {
  system_.counters = {std::nullopt};
  system_.thread_id = static_cast<std::uint32_t>(Reseeding(0, 3, 0));  // count 0: the default seed
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(3));
}

TEST(RandomEngine, IsTheStandardsRanlux48) {
  // The standard's check value: the 10000th draw of a default-constructed engine.
  RandomEngine engine;
  engine.discard(9999);
  EXPECT_EQ(engine(), 249142670248501u);
}

}  // namespace
}  // namespace vtx::random
