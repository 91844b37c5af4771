#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_hardware.h"

namespace vtx::platform::win32 {

std::uint32_t Win32SystemVolume::GetVersion() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ::GetVersion();
#pragma GCC diagnostic pop
}

Status Win32SystemVolume::GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) {
  const UINT length = ::GetSystemDirectoryW(AsWide(buffer), capacity);
  if (length == 0) return ::GetLastError();
  return length < capacity ? kErrorSuccess : kErrorInsufficientBuffer;
}

Status Win32SystemVolume::GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) {
  return ::GetVolumePathNameW(AsWide(path), AsWide(buffer), capacity) ? kErrorSuccess : ::GetLastError();
}

Status Win32SystemVolume::GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                                            std::uint32_t capacity) {
  return ::GetVolumeNameForVolumeMountPointW(AsWide(mount_point), AsWide(buffer), capacity) ? kErrorSuccess
                                                                                            : ::GetLastError();
}

}  // namespace vtx::platform::win32
