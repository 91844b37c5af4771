#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// The Windows version and the volume that holds the system, in the terms of the Windows calls of
// the same names.
class SystemVolumePort {
 public:
  virtual ~SystemVolumePort() = default;

  // GetVersion's answer: the major version in the low byte, the minor version in the next, the
  // build in the high word.
  virtual std::uint32_t GetVersion() = 0;

  // Each writes a NUL-terminated path of at most `capacity` characters (the NUL counted) and
  // answers 0, or an error and leaves `buffer` undefined. GetSystemDirectoryW answers
  // kErrorInsufficientBuffer when the path does not fit.
  virtual Status GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) = 0;
  // The mount point ("C:\") of the volume that holds `path`.
  virtual Status GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) = 0;
  // The volume GUID path ("\\?\Volume{...}\") of a mount point.
  virtual Status GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                                   std::uint32_t capacity) = 0;
};

}  // namespace vtx::platform
