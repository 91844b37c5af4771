#include "random/random_seed.h"

#include "platform/backends.h"
#include "platform/owned_handles.h"
#include "random/random_generator.h"

namespace vtx::random {
namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr char16_t kCryptProviderName[] = u"Microsoft Base Cryptographic Provider v1.0";
constexpr std::uint32_t kCryptFlags = platform::kCryptVerifyContext | platform::kCryptSilent;
constexpr std::uint32_t kRandomByteCount = 8;

// The monotonic clock in nanoseconds, from the performance counter; 0 when it cannot be read.
std::uint64_t MonotonicNanoseconds(platform::SystemInfoPort& system) {
  std::int64_t count = 0;
  std::int64_t frequency = 0;
  if (system.QueryPerformanceCounter(count) != platform::kErrorSuccess ||
      system.QueryPerformanceFrequency(frequency) != platform::kErrorSuccess || frequency <= 0 || count < 0)
    return 0;
  const auto c = static_cast<std::uint64_t>(count);
  const auto f = static_cast<std::uint64_t>(frequency);
  return (c / f) * kNanosecondsPerSecond + ((c % f) * kNanosecondsPerSecond) / f;
}

// Folds `value` into the engine: a fresh draw XOR the value, low 32 bits, as its new seed.
void Mix(RandomEngine& engine, std::uint64_t value) {
  std::uint32_t mixed = static_cast<std::uint32_t>(engine()) ^ static_cast<std::uint32_t>(value);
  if (mixed == 0) mixed = kDefaultEngineSeed;
  SeedEngine(engine, mixed);
}

void MixCryptographicBytes(RandomEngine& engine, platform::SystemInfoPort& system) {
  platform::CryptProvider acquired = 0;
  if (system.CryptAcquireContextW(nullptr, kCryptProviderName, platform::kProvRsaFull, kCryptFlags, acquired) !=
      platform::kErrorSuccess)
    return;
  const platform::OwnedCryptProvider provider(acquired);
  std::uint8_t bytes[kRandomByteCount] = {};
  if (system.CryptGenRandom(provider.get(), kRandomByteCount, bytes) != platform::kErrorSuccess) return;
  std::uint64_t random = 0;
  for (std::uint32_t i = 0; i < kRandomByteCount; ++i) random |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  SeedEngine(engine, engine() ^ random);
}

}  // namespace

std::uint64_t MakeRandomSeed() {
  platform::SystemInfoPort& system = *platform::Current().system_info;
  RandomEngine engine;
  SeedEngine(engine, MonotonicNanoseconds(system));

  Mix(engine, system.GetCurrentThreadId());

  platform::MemoryStatus memory;
  if (system.GlobalMemoryStatusEx(memory) == platform::kErrorSuccess) {
    Mix(engine, memory.available_physical);
    Mix(engine, memory.available_page_file);
  }
  platform::DiskFreeSpace disk;
  if (system.GetDiskFreeSpaceExW(nullptr, disk) == platform::kErrorSuccess)
    Mix(engine, disk.free_bytes_available_to_caller);
  platform::SystemTimes times;
  if (system.GetSystemTimes(times) == platform::kErrorSuccess) {
    Mix(engine, times.idle);
    Mix(engine, times.kernel);
    Mix(engine, times.user);
  }
  std::int64_t counter = 0;
  if (system.QueryPerformanceCounter(counter) == platform::kErrorSuccess)
    Mix(engine, static_cast<std::uint64_t>(counter));
  MixCryptographicBytes(engine, system);
  return engine();
}

}  // namespace vtx::random
