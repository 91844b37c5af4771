#pragma once

#include "platform/system_info_port.h"

namespace vtx::platform::posix {

// The Linux equivalents: the monotonic clock in nanoseconds as the performance counter,
// sysinfo() for memory (the page file is swap plus physical memory, as Windows counts it),
// statvfs() for disk space, the first line of /proc/stat for system times, getrandom() as the
// cryptographic provider (any provider name and type; the context is a token).
class PosixSystemInfo final : public SystemInfoPort {
 public:
  Status QueryPerformanceCounter(std::int64_t& count) override;
  Status QueryPerformanceFrequency(std::int64_t& frequency) override;
  std::uint32_t GetCurrentThreadId() override;
  void GetSystemTimeAsFileTime(std::uint64_t& time) override;
  Status GlobalMemoryStatusEx(MemoryStatus& status) override;
  Status GetDiskFreeSpaceExW(const char16_t* directory, DiskFreeSpace& space) override;
  Status GetSystemTimes(SystemTimes& times) override;
  Status CryptAcquireContextW(const char16_t* container, const char16_t* provider_name, std::uint32_t provider_type,
                              std::uint32_t flags, CryptProvider& provider) override;
  Status CryptGenRandom(CryptProvider provider, std::uint32_t length, std::uint8_t* buffer) override;
  Status CryptReleaseContext(CryptProvider provider) override;
};

}  // namespace vtx::platform::posix
