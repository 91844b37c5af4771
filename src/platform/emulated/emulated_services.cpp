#include "platform/emulated/emulated_services.h"

#include <string>

#include "platform/portable/ascii_case.h"

namespace vtx::platform::emulated {

Status EmulatedServices::OpenSCManagerW(std::uint32_t, ServiceHandle& manager) {
  manager = &manager_token_;
  return kErrorSuccess;
}

Status EmulatedServices::OpenServiceW(ServiceHandle manager, const char16_t* name, std::uint32_t,
                                      ServiceHandle& service) {
  if (manager != &manager_token_) return kErrorInvalidHandle;
  if (portable::FoldedName(std::u16string(name)) != u"vtxhwid" || !driver_.installed) return kErrorServiceDoesNotExist;
  service = &service_token_;
  return kErrorSuccess;
}

Status EmulatedServices::StartServiceW(ServiceHandle service) {
  if (service != &service_token_) return kErrorInvalidHandle;
  ++starts_;
  return driver_.start_result;
}

Status EmulatedServices::CloseServiceHandle(ServiceHandle handle) {
  return handle == &manager_token_ || handle == &service_token_ ? kErrorSuccess : kErrorInvalidHandle;
}

}  // namespace vtx::platform::emulated
