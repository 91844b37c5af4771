#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// Shell folder identifiers and flags the module uses.
inline constexpr int kCsidlCommonAppData = 35;
inline constexpr std::uint32_t kShgfpTypeCurrent = 0;
// Buffers of shell folder paths hold this many wide characters, the NUL included.
inline constexpr std::uint32_t kMaxPath = 260;

// HRESULTs: success is not negative.
using HResult = std::int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);
constexpr HResult HResultFromWin32(Status status) {
  return status == 0 ? kSOk : static_cast<HResult>((status & 0xFFFFu) | 0x80070000u);
}

// File attributes.
inline constexpr std::uint32_t kFileAttributeReadonly = 0x01;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;

// Shell folders, environment expansion and file attributes, in the terms of the Windows calls
// of the same names. Paths are Windows paths; backends for other systems map them.
class ShellPort {
 public:
  virtual ~ShellPort() = default;

  // The folder's path into `path`, a buffer of kMaxPath wide characters, NUL-terminated. No
  // window and no token, as the module always asks.
  virtual HResult SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) = 0;

  // Expands %NAME% references of `source` into `destination`, a buffer of `size` wide
  // characters. `length` receives what ExpandEnvironmentStringsW answers: the characters of the
  // whole result including its NUL, even when that is more than `size` (then `destination` holds
  // nothing useful). A failure (its answer 0) reports the error and leaves `length` untouched.
  virtual Status ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                           std::uint32_t& length) = 0;

  // `attributes` is untouched on failure.
  virtual Status GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) = 0;
};

}  // namespace vtx::platform
