#pragma once

#include <atomic>

#include "platform/emulated/format/identity_driver.h"
#include "platform/services_port.h"

namespace vtx::platform::emulated {

// The machine's service manager knows one service, the identity driver's "vtxHWID", while
// identity-driver/ says it is installed; any other service "does not exist" (1060). Starting it
// answers service.txt's Start. Starts are counted for the tests.
class EmulatedServices final : public ServicesPort {
 public:
  explicit EmulatedServices(const format::IdentityDriver& driver) : driver_(driver) {}

  Status OpenSCManagerW(std::uint32_t access, ServiceHandle& manager) override;
  Status OpenServiceW(ServiceHandle manager, const char16_t* name, std::uint32_t access,
                      ServiceHandle& service) override;
  Status StartServiceW(ServiceHandle service) override;
  Status CloseServiceHandle(ServiceHandle handle) override;

  [[nodiscard]] int starts() const { return starts_.load(); }

 private:
  const format::IdentityDriver& driver_;
  int manager_token_ = 0;
  int service_token_ = 0;
  std::atomic<int> starts_{0};
};

}  // namespace vtx::platform::emulated
