#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_hardware.h"

namespace vtx::platform::win32 {

Status Win32Devices::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                                 std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                                 DeviceHandle& device) {
  HANDLE opened =
      ::CreateFileW(AsWide(path), access, share_mode, nullptr, creation_disposition, flags_and_attributes, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return ::GetLastError();
  device = opened;
  return kErrorSuccess;
}

Status Win32Devices::DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input,
                                     std::uint32_t input_size, void* output, std::uint32_t output_size,
                                     std::uint32_t& returned) {
  DWORD count = 0;
  const BOOL done = ::DeviceIoControl(device, control_code, const_cast<void*>(input), input_size, output, output_size,
                                      &count, nullptr);
  const Status status = done ? kErrorSuccess : ::GetLastError();
  returned = count;
  return status;
}

Status Win32Devices::CloseHandle(DeviceHandle device) {
  return ::CloseHandle(device) ? kErrorSuccess : ::GetLastError();
}

}  // namespace vtx::platform::win32
