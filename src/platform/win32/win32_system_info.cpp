#include "platform/win32/win32_system_info.h"

#include <windows.h>
#include <wincrypt.h>

#include "platform/win32/wide_text.h"

namespace vtx::platform::win32 {
namespace {

std::uint64_t FromFileTime(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

Status Win32SystemInfo::QueryPerformanceCounter(std::int64_t& count) {
  LARGE_INTEGER value{};
  if (!::QueryPerformanceCounter(&value)) return ::GetLastError();
  count = value.QuadPart;
  return kErrorSuccess;
}

Status Win32SystemInfo::QueryPerformanceFrequency(std::int64_t& frequency) {
  LARGE_INTEGER value{};
  if (!::QueryPerformanceFrequency(&value)) return ::GetLastError();
  frequency = value.QuadPart;
  return kErrorSuccess;
}

std::uint32_t Win32SystemInfo::GetCurrentThreadId() { return ::GetCurrentThreadId(); }

void Win32SystemInfo::GetSystemTimeAsFileTime(std::uint64_t& time) {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  time = FromFileTime(now);
}

Status Win32SystemInfo::GlobalMemoryStatusEx(MemoryStatus& status) {
  static_assert(sizeof(MEMORYSTATUSEX) == kMemoryStatusExLength);
  MEMORYSTATUSEX answered{};
  answered.dwLength = status.length;
  if (!::GlobalMemoryStatusEx(&answered)) return ::GetLastError();
  status.memory_load = answered.dwMemoryLoad;
  status.total_physical = answered.ullTotalPhys;
  status.available_physical = answered.ullAvailPhys;
  status.total_page_file = answered.ullTotalPageFile;
  status.available_page_file = answered.ullAvailPageFile;
  status.total_virtual = answered.ullTotalVirtual;
  status.available_virtual = answered.ullAvailVirtual;
  status.available_extended_virtual = answered.ullAvailExtendedVirtual;
  return kErrorSuccess;
}

Status Win32SystemInfo::GetDiskFreeSpaceExW(const char16_t* directory, DiskFreeSpace& space) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (!::GetDiskFreeSpaceExW(AsWide(directory), &available, &total, &free)) return ::GetLastError();
  space.free_bytes_available_to_caller = available.QuadPart;
  space.total_bytes = total.QuadPart;
  space.total_free_bytes = free.QuadPart;
  return kErrorSuccess;
}

Status Win32SystemInfo::GetSystemTimes(SystemTimes& times) {
  FILETIME idle{}, kernel{}, user{};
  if (!::GetSystemTimes(&idle, &kernel, &user)) return ::GetLastError();
  times.idle = FromFileTime(idle);
  times.kernel = FromFileTime(kernel);
  times.user = FromFileTime(user);
  return kErrorSuccess;
}

Status Win32SystemInfo::CryptAcquireContextW(const char16_t* container, const char16_t* provider_name,
                                             std::uint32_t provider_type, std::uint32_t flags,
                                             CryptProvider& provider) {
  HCRYPTPROV acquired = 0;
  if (!::CryptAcquireContextW(&acquired, AsWide(container), AsWide(provider_name), provider_type, flags))
    return ::GetLastError();
  provider = static_cast<CryptProvider>(acquired);
  return kErrorSuccess;
}

Status Win32SystemInfo::CryptGenRandom(CryptProvider provider, std::uint32_t length, std::uint8_t* buffer) {
  return ::CryptGenRandom(static_cast<HCRYPTPROV>(provider), length, buffer) ? kErrorSuccess : ::GetLastError();
}

Status Win32SystemInfo::CryptReleaseContext(CryptProvider provider) {
  return ::CryptReleaseContext(static_cast<HCRYPTPROV>(provider), 0) ? kErrorSuccess : ::GetLastError();
}

}  // namespace vtx::platform::win32
