#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_hardware.h"

namespace vtx::platform::win32 {

Status Win32Services::OpenSCManagerW(std::uint32_t access, ServiceHandle& manager) {
  SC_HANDLE opened = ::OpenSCManagerW(nullptr, nullptr, access);
  if (opened == nullptr) return ::GetLastError();
  manager = opened;
  return kErrorSuccess;
}

Status Win32Services::OpenServiceW(ServiceHandle manager, const char16_t* name, std::uint32_t access,
                                   ServiceHandle& service) {
  SC_HANDLE opened = ::OpenServiceW(static_cast<SC_HANDLE>(manager), AsWide(name), access);
  if (opened == nullptr) return ::GetLastError();
  service = opened;
  return kErrorSuccess;
}

Status Win32Services::StartServiceW(ServiceHandle service) {
  return ::StartServiceW(static_cast<SC_HANDLE>(service), 0, nullptr) ? kErrorSuccess : ::GetLastError();
}

Status Win32Services::CloseServiceHandle(ServiceHandle handle) {
  return ::CloseServiceHandle(static_cast<SC_HANDLE>(handle)) ? kErrorSuccess : ::GetLastError();
}

}  // namespace vtx::platform::win32
