#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// What GlobalMemoryStatusEx fills; `length` is the size of the Windows structure and must be
// set by the caller, the rest zero.
inline constexpr std::uint32_t kMemoryStatusExLength = 64;
struct MemoryStatus {
  std::uint32_t length = kMemoryStatusExLength;
  std::uint32_t memory_load = 0;
  std::uint64_t total_physical = 0;
  std::uint64_t available_physical = 0;
  std::uint64_t total_page_file = 0;
  std::uint64_t available_page_file = 0;
  std::uint64_t total_virtual = 0;
  std::uint64_t available_virtual = 0;
  std::uint64_t available_extended_virtual = 0;
};

struct DiskFreeSpace {
  std::uint64_t free_bytes_available_to_caller = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t total_free_bytes = 0;
};

// File times: 100-nanosecond intervals (since 1601-01-01 for points in time).
struct SystemTimes {
  std::uint64_t idle = 0;
  std::uint64_t kernel = 0;  // includes the idle time, as on Windows
  std::uint64_t user = 0;
};

// A cryptographic provider context (an HCRYPTPROV). Zero is none.
using CryptProvider = std::uintptr_t;

inline constexpr std::uint32_t kProvRsaFull = 1;
inline constexpr std::uint32_t kCryptVerifyContext = 0xF0000000u;
inline constexpr std::uint32_t kCryptSilent = 0x00000040u;

// Counters, times and random bytes of the system, in the terms of the Windows calls of the same
// names. Outputs are untouched on failure.
class SystemInfoPort {
 public:
  virtual ~SystemInfoPort() = default;

  virtual Status QueryPerformanceCounter(std::int64_t& count) = 0;
  virtual Status QueryPerformanceFrequency(std::int64_t& frequency) = 0;
  virtual std::uint32_t GetCurrentThreadId() = 0;
  // The current time as a file time.
  virtual void GetSystemTimeAsFileTime(std::uint64_t& time) = 0;
  virtual Status GlobalMemoryStatusEx(MemoryStatus& status) = 0;
  // `directory` null: the disk of the current folder.
  virtual Status GetDiskFreeSpaceExW(const char16_t* directory, DiskFreeSpace& space) = 0;
  virtual Status GetSystemTimes(SystemTimes& times) = 0;

  // `container` and `provider_name` may be null.
  virtual Status CryptAcquireContextW(const char16_t* container, const char16_t* provider_name,
                                      std::uint32_t provider_type, std::uint32_t flags, CryptProvider& provider) = 0;
  virtual Status CryptGenRandom(CryptProvider provider, std::uint32_t length, std::uint8_t* buffer) = 0;
  virtual Status CryptReleaseContext(CryptProvider provider) = 0;
};

}  // namespace vtx::platform
