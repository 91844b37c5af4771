#include "random/random_seed.h"

#include <gtest/gtest.h>

#include "fake_system_info.h"
#include "platform/backends.h"
#include "random/random_generator.h"

namespace vtx::random {
namespace {

// The low 32 bits of kClockNanoseconds (1234567890100 = 287 * 2^32 + 1912276148).
constexpr std::uint32_t kClockLow32 = 1912276148;

// First draws of ranlux48 seeded from a 32-bit value, worked out apart from the standard library
// by first_draws.py beside this file, which implements the engine from its definition and
// reproduces the standard's check value for the 10000th draw of the default engine.
struct KnownFirstDraw {
  std::uint32_t seed;
  std::uint64_t draw;
};
constexpr KnownFirstDraw kFirstDraws[] = {
    {0, 23459059301164},  // the default seed, 19780503
    {1, 23223501020940},   {3, 69670503062820},   {5, 116480429841297},           {7, 162927431883177},
    {9, 209737358661654},  {11, 256182213219971}, {13, 21519310771355},           {15, 67964165329672},
    {17, 114776239591712}, {19, 161221094150029}, {kClockLow32, 110900724775810},
};

// The seed made from the clock at kClockNanoseconds and the thread id 0x5EED with every optional
// source failing: the first draw after reseeding with 374236527, the low 32 bits of the first
// draw for kClockLow32 XOR 0x5EED (from the same script).
constexpr std::uint64_t kSeedOfThread5EED = 225457227256902;

std::uint64_t FirstDraw(std::uint32_t seed) {
  for (const KnownFirstDraw& known : kFirstDraws)
    if (known.seed == seed) return known.draw;
  ADD_FAILURE() << "no known first draw for the seed " << seed;
  return 0;
}

std::array<std::uint8_t, 8> LittleEndian(std::uint64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// The value that, mixed into an engine seeded with `seed`, reseeds it with `next`; `high` fills
// the upper 32 bits, which must not count.
std::uint64_t Reseeding(std::uint32_t seed, std::uint32_t next, std::uint64_t high = 0xABCD0000ull << 32) {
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
  system_.thread_id = static_cast<std::uint32_t>(FirstDraw(kClockLow32));
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(0));

  // Another thread id gives another seed.
  system_.counters = {kCounter, std::nullopt};
  system_.thread_id ^= 1;
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(1));
}

TEST_F(RandomSeedTest, MixesEverySourceInOrderByItsLow32Bits) {
  // Each source is chosen so that it reseeds the engine with the next number of this chain, so
  // the result tells whether every source took part, in order.
  system_.thread_id = static_cast<std::uint32_t>(Reseeding(kClockLow32, 3, 0));
  platform::MemoryStatus memory;
  memory.available_physical = Reseeding(3, 5);
  memory.available_page_file = Reseeding(5, 7);
  memory.total_physical = 123;  // not a source
  system_.memory = memory;
  system_.disk = platform::DiskFreeSpace{Reseeding(7, 9), 1, 2};
  system_.times = platform::SystemTimes{Reseeding(9, 11), Reseeding(11, 13), Reseeding(13, 15)};
  system_.counters = {kCounter, static_cast<std::int64_t>(Reseeding(15, 17, 0x1234ull << 32))};
  system_.crypt_context = true;
  // The cryptographic bytes XOR a draw reseed directly: the draw XOR these is 19 in its low 32
  // bits, whatever lies above them.
  system_.crypt_bytes = LittleEndian(FirstDraw(17) ^ 19 ^ 0xABCD'1234'0000'0000ull);

  EXPECT_EQ(MakeRandomSeed(), FirstDraw(19));
  EXPECT_EQ(system_.provider_name, u"Microsoft Base Cryptographic Provider v1.0");
  EXPECT_EQ(system_.provider_type, 1u);
  EXPECT_EQ(system_.provider_flags, 0xF0000040u);
  EXPECT_EQ(system_.contexts_open, 0);
}

TEST_F(RandomSeedTest, AFailedRandomReadStillReleasesTheContext) {
  system_.thread_id = static_cast<std::uint32_t>(Reseeding(kClockLow32, 3, 0));
  system_.crypt_context = true;
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(3));
  EXPECT_EQ(system_.contexts_open, 0);
}

TEST_F(RandomSeedTest, AClockThatCannotBeReadSeedsWithTheDefault) {
  system_.counters = {std::nullopt};
  system_.thread_id = static_cast<std::uint32_t>(Reseeding(0, 3, 0));  // count 0: the default seed
  EXPECT_EQ(MakeRandomSeed(), FirstDraw(3));
}

TEST_F(RandomSeedTest, AClockCountAbove2To32SeedsByItsLow32Bits) {
  system_.thread_id = 0x5EED;
  EXPECT_EQ(MakeRandomSeed(), kSeedOfThread5EED);

  // 25 * 2^32 nanoseconds later (107374182400 ns, 1073741824 counts at 10 MHz): the low 32 bits
  // of the clock are the same, and so is the seed.
  system_.counters = {kCounter + 1'073'741'824, std::nullopt};
  EXPECT_EQ(MakeRandomSeed(), kSeedOfThread5EED);
}

TEST(SeedEngine, OnlyTheLow32BitsTakePart) {
  const struct {
    std::uint64_t value;
    std::uint32_t same_as;  // the 32-bit seed whose sequence it starts
  } cases[] = {
      {kClockNanoseconds, kClockLow32},
      {0xABCD'0000'0000'0003ull, 3},
      {1ull << 32, 0},                    // low bits 0: the default seed, not 2^32 reduced
      {(1ull << 32) + 2147483563ull, 1},  // the seeding generator's modulus reduces to 0, started as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RandomEngine engine;
    SeedEngine(engine, c.value);
    EXPECT_EQ(engine(), FirstDraw(c.same_as));
  }

  // Values differing only above bit 32 give one sequence, across several discarded blocks.
  RandomEngine low;
  RandomEngine high;
  SeedEngine(low, 0x0000'0000'1234'5678ull);
  SeedEngine(high, 0xFFFF'FFFF'1234'5678ull);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(low(), high()) << "draw " << i;
}

TEST(RandomEngine, IsTheStandardsRanlux48) {
  // The standard's check value: the 10000th draw of a default-constructed engine.
  RandomEngine engine;
  engine.discard(9999);
  EXPECT_EQ(engine(), 249142670248501u);
}

}  // namespace
}  // namespace vtx::random
