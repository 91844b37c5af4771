#include "platform/posix/posix_system_info.h"

#include <sys/random.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/portable/utf_strings.h"
#include "platform/posix/posix_errors.h"

namespace vtx::platform::posix {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10'000'000;
// Seconds from 1601-01-01, where file times start, to 1970-01-01.
constexpr std::uint64_t kFileTimeEpochToUnixEpoch = 11'644'473'600;
// The one context this backend hands out; getrandom needs none.
constexpr CryptProvider kRandomSourceContext = 1;

}  // namespace

Status PosixSystemInfo::QueryPerformanceCounter(std::int64_t& count) {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return StatusFromErrno(errno);
  count = static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return kErrorSuccess;
}

Status PosixSystemInfo::QueryPerformanceFrequency(std::int64_t& frequency) {
  frequency = kNanosecondsPerSecond;
  return kErrorSuccess;
}

std::uint32_t PosixSystemInfo::GetCurrentThreadId() { return static_cast<std::uint32_t>(::gettid()); }

void PosixSystemInfo::GetSystemTimeAsFileTime(std::uint64_t& time) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  time = (static_cast<std::uint64_t>(now.tv_sec) + kFileTimeEpochToUnixEpoch) * kFileTimeUnitsPerSecond +
         static_cast<std::uint64_t>(now.tv_nsec) / 100;
}

Status PosixSystemInfo::GlobalMemoryStatusEx(MemoryStatus& status) {
  if (status.length != kMemoryStatusExLength) return kErrorInvalidParameter;
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return StatusFromErrno(errno);
  const std::uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
  const std::uint64_t total = info.totalram * unit;
  const std::uint64_t available = info.freeram * unit;
  status.memory_load = total != 0 ? static_cast<std::uint32_t>(100 - available * 100 / total) : 0;
  status.total_physical = total;
  status.available_physical = available;
  status.total_page_file = total + info.totalswap * unit;
  status.available_page_file = available + info.freeswap * unit;
  status.total_virtual = 0;
  status.available_virtual = 0;
  status.available_extended_virtual = 0;
  return kErrorSuccess;
}

Status PosixSystemInfo::GetDiskFreeSpaceExW(const char16_t* directory, DiskFreeSpace& space) {
  const std::string path = directory != nullptr && directory[0] != 0 ? portable::ToUtf8(directory) : ".";
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return StatusFromErrno(errno);
  const std::uint64_t block = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  space.free_bytes_available_to_caller = info.f_bavail * block;
  space.total_bytes = info.f_blocks * block;
  space.total_free_bytes = info.f_bfree * block;
  return kErrorSuccess;
}

Status PosixSystemInfo::GetSystemTimes(SystemTimes& times) {
  std::FILE* stat = std::fopen("/proc/stat", "r");
  if (stat == nullptr) return StatusFromErrno(errno);
  unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
  const int read = std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait,
                               &irq, &softirq);
  std::fclose(stat);
  if (read != 7) return kErrorInvalidData;
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  if (ticks_per_second <= 0) return kErrorInvalidFunction;
  const std::uint64_t unit = kFileTimeUnitsPerSecond / static_cast<std::uint64_t>(ticks_per_second);
  times.idle = (idle + iowait) * unit;
  times.kernel = (system + irq + softirq + idle + iowait) * unit;
  times.user = (user + nice) * unit;
  return kErrorSuccess;
}

Status PosixSystemInfo::CryptAcquireContextW(const char16_t*, const char16_t*, std::uint32_t, std::uint32_t,
                                             CryptProvider& provider) {
  provider = kRandomSourceContext;
  return kErrorSuccess;
}

Status PosixSystemInfo::CryptGenRandom(CryptProvider provider, std::uint32_t length, std::uint8_t* buffer) {
  if (provider != kRandomSourceContext) return kErrorInvalidHandle;
  if (buffer == nullptr && length != 0) return kErrorInvalidParameter;
  std::uint32_t filled = 0;
  while (filled < length) {
    const ssize_t got = ::getrandom(buffer + filled, length - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    filled += static_cast<std::uint32_t>(got);
  }
  return kErrorSuccess;
}

Status PosixSystemInfo::CryptReleaseContext(CryptProvider provider) {
  return provider == kRandomSourceContext ? kErrorSuccess : kErrorInvalidHandle;
}

}  // namespace vtx::platform::posix
