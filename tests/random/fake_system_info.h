/*
 * Answers the system calls that supply entropy from public fields which a test fills in
 * beforehand, so that a seed can be predicted. A source without a value reports failure, and some
 * calls also refuse arguments that were not prepared as expected, which checks the caller's side.
 * Other fields record what was passed and how often, to be read afterwards. The counter answers
 * and the thread id tally can be used from several threads; the rest should be set before threads
 * start.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/system_info_port.h"

namespace vtx::random {

// The entropy sources as a test sets them: each optional source fails unless it is given a value.
class FakeSystemInfo final : public platform::SystemInfoPort {
 public:
  // Answers of QueryPerformanceCounter in turn (nothing: it fails); the last one repeats.
  std::deque<std::optional<std::int64_t>> counters;
  std::int64_t frequency = 10'000'000;
  std::uint32_t thread_id = 0;
  std::optional<platform::MemoryStatus> memory;
  std::optional<platform::DiskFreeSpace> disk;
  std::optional<platform::SystemTimes> times;
  // Separate from the bytes below, so a test can let the context open and the read from it fail.
  bool crypt_context = false;
  std::optional<std::array<std::uint8_t, 8>> crypt_bytes;

  std::atomic<int> thread_id_reads{0};
  // Back at 0 when each context acquired has been released.
  int contexts_open = 0;
  std::u16string provider_name;
  std::uint32_t provider_type = 0;
  std::uint32_t provider_flags = 0;

  platform::Status QueryPerformanceCounter(std::int64_t& count) override {
    std::lock_guard guard(lock_);
    if (counters.empty()) return platform::kErrorInvalidFunction;
    const std::optional<std::int64_t> answer = counters.front();
    // The last answer stays in the queue: with {kCounter, nullopt} the first call succeeds and
    // later ones fail.
    if (counters.size() > 1) counters.pop_front();
    if (!answer) return platform::kErrorInvalidFunction;
    count = *answer;
    return platform::kErrorSuccess;
  }
  platform::Status QueryPerformanceFrequency(std::int64_t& f) override {
    f = frequency;
    return platform::kErrorSuccess;
  }
  std::uint32_t GetCurrentThreadId() override {
    ++thread_id_reads;
    return thread_id;
  }
  void GetSystemTimeAsFileTime(std::uint64_t& time) override { time = 0; }
  platform::Status GlobalMemoryStatusEx(platform::MemoryStatus& status) override {
    // The caller must set the length and zero the available memory before the call.
    if (status.length != platform::kMemoryStatusExLength || status.available_physical != 0)
      return platform::kErrorInvalidParameter;
    if (!memory) return platform::kErrorInvalidFunction;
    status = *memory;
    return platform::kErrorSuccess;
  }
  platform::Status GetDiskFreeSpaceExW(const char16_t* directory, platform::DiskFreeSpace& space) override {
    if (directory != nullptr || !disk) return platform::kErrorInvalidFunction;
    space = *disk;
    return platform::kErrorSuccess;
  }
  platform::Status GetSystemTimes(platform::SystemTimes& answer) override {
    if (!times) return platform::kErrorInvalidFunction;
    answer = *times;
    return platform::kErrorSuccess;
  }
  platform::Status CryptAcquireContextW(const char16_t* container, const char16_t* name, std::uint32_t type,
                                        std::uint32_t flags, platform::CryptProvider& provider) override {
    if (container != nullptr || !crypt_context) return platform::kErrorInvalidFunction;
    // A null name is recorded as text, since a string cannot be assigned from a null pointer.
    provider_name = name != nullptr ? name : u"(null)";
    provider_type = type;
    provider_flags = flags;
    ++contexts_open;
    // An arbitrary handle that the read and the release recognise.
    provider = 0x77;
    return platform::kErrorSuccess;
  }
  platform::Status CryptGenRandom(platform::CryptProvider provider, std::uint32_t length,
                                  std::uint8_t* buffer) override {
    if (provider != 0x77 || length != 8 || !crypt_bytes) return platform::kErrorInvalidFunction;
    for (std::uint8_t i = 0; i < 8; ++i)
      if (buffer[i] != 0) return platform::kErrorInvalidParameter;  // the buffer starts zeroed
    std::copy(crypt_bytes->begin(), crypt_bytes->end(), buffer);
    return platform::kErrorSuccess;
  }
  platform::Status CryptReleaseContext(platform::CryptProvider provider) override {
    // Another handle leaves the count as it is, so the context still shows as open.
    if (provider == 0x77) --contexts_open;
    return platform::kErrorSuccess;
  }

 private:
  std::mutex lock_;
};

// A counter value and frequency whose monotonic count, (c div f)·10^9 + ((c mod f)·10^9) div f,
// is kClockNanoseconds.
inline constexpr std::int64_t kCounter = 12'345'678'901;
inline constexpr std::int64_t kFrequency = 10'000'000;
// 12345678901 div 10^7 is 1234, remainder 5678901, giving 1234·10^9 + 567890100. Multiplying the
// whole count by 10^9 first would overflow 64 bits.
inline constexpr std::uint64_t kClockNanoseconds = 1'234'567'890'100;

}  // namespace vtx::random
