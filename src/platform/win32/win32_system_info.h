#pragma once

#include "platform/system_info_port.h"

namespace vtx::platform::win32 {

class Win32SystemInfo final : public SystemInfoPort {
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

}  // namespace vtx::platform::win32
