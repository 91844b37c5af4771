#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// An open device (a disk, a SCSI port, a volume, a driver's device), as CreateFileW answers it
// for a device path ("\\.\PhysicalDrive0", "\\?\Volume{...}"). Null never names a device.
using DeviceHandle = void*;

// Devices, in the terms of the Windows calls of the same names. Access, sharing and disposition
// are CreateFileW's (files_port.h names them).
class DevicesPort {
 public:
  virtual ~DevicesPort() = default;

  // `device` is untouched on failure.
  virtual Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                             std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                             DeviceHandle& device) = 0;

  // One synchronous request. `returned` is the number of output bytes written; it is set also
  // when the request fails with kErrorMoreData, as Windows sets it for buffered requests.
  virtual Status DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input,
                                 std::uint32_t input_size, void* output, std::uint32_t output_size,
                                 std::uint32_t& returned) = 0;

  virtual Status CloseHandle(DeviceHandle device) = 0;
};

}  // namespace vtx::platform
