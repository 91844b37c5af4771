#pragma once

#include <cstdint>

namespace vtx::platform {

// The ports report Win32 error codes; 0 is success. These are the ones the module and the
// backends name.
using Status = std::uint32_t;

inline constexpr Status kErrorSuccess = 0;
inline constexpr Status kErrorInvalidFunction = 1;
inline constexpr Status kErrorFileNotFound = 2;
inline constexpr Status kErrorPathNotFound = 3;
inline constexpr Status kErrorAccessDenied = 5;
inline constexpr Status kErrorInvalidHandle = 6;
inline constexpr Status kErrorNotEnoughMemory = 8;
inline constexpr Status kErrorInvalidBlock = 9;
inline constexpr Status kErrorInvalidData = 13;
inline constexpr Status kErrorGenFailure = 31;
inline constexpr Status kErrorBadLength = 24;
inline constexpr Status kErrorLockViolation = 33;
inline constexpr Status kErrorInvalidParameter = 87;
inline constexpr Status kErrorInsufficientBuffer = 122;
inline constexpr Status kErrorInvalidName = 123;
inline constexpr Status kErrorModNotFound = 126;
inline constexpr Status kErrorProcNotFound = 127;
inline constexpr Status kErrorBadPathname = 161;
inline constexpr Status kErrorBadExeFormat = 193;
inline constexpr Status kErrorFileTooLarge = 223;
inline constexpr Status kErrorMoreData = 234;
inline constexpr Status kErrorPartialCopy = 299;
inline constexpr Status kErrorNoAccess = 998;
inline constexpr Status kErrorInvalidFlags = 1004;
inline constexpr Status kErrorNoUnicodeTranslation = 1113;
inline constexpr Status kErrorDeviceNotConnected = 1167;
inline constexpr Status kErrorNotFound = 1168;
inline constexpr Status kErrorNotEnoughQuota = 1816;

}  // namespace vtx::platform
