#include "platform/win32/win32_sync.h"

#include <windows.h>

namespace vtx::platform::win32 {

Status Win32Sync::CreateEventW(bool manual_reset, bool initially_signalled, EventHandle& event) {
  HANDLE created = ::CreateEventW(nullptr, manual_reset, initially_signalled, nullptr);
  if (created == nullptr) return ::GetLastError();
  event = created;
  return kErrorSuccess;
}

Status Win32Sync::SetEvent(EventHandle event) { return ::SetEvent(event) ? kErrorSuccess : ::GetLastError(); }

std::uint32_t Win32Sync::WaitForSingleObject(EventHandle event, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(event, milliseconds);
}

Status Win32Sync::CloseHandle(EventHandle event) { return ::CloseHandle(event) ? kErrorSuccess : ::GetLastError(); }

}  // namespace vtx::platform::win32
