#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// A handle of the service control manager or of one service. Null is none.
using ServiceHandle = void*;

inline constexpr std::uint32_t kScManagerConnect = 0x0001;
inline constexpr std::uint32_t kServiceStart = 0x0010;

inline constexpr Status kErrorServiceAlreadyRunning = 1056;
inline constexpr Status kErrorServiceDoesNotExist = 1060;

// The service control manager, in the terms of the Windows calls of the same names. Handles are
// untouched on failure.
class ServicesPort {
 public:
  virtual ~ServicesPort() = default;

  // The local machine's active database.
  virtual Status OpenSCManagerW(std::uint32_t access, ServiceHandle& manager) = 0;
  virtual Status OpenServiceW(ServiceHandle manager, const char16_t* name, std::uint32_t access,
                              ServiceHandle& service) = 0;
  // Starts the service without arguments.
  virtual Status StartServiceW(ServiceHandle service) = 0;
  virtual Status CloseServiceHandle(ServiceHandle handle) = 0;
};

}  // namespace vtx::platform
