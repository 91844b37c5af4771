#pragma once

#include <cstdint>
#include <string>

#include "platform/error_codes.h"

namespace vtx::fingerprint {

// Each step of the system disk lookup, as the support view shows it. A step that was not
// reached keeps its status kNotReached.
struct SystemDiskSteps {
  static constexpr platform::Status kNotReached = 0xFFFFFFFF;
  platform::Status system_directory_status = kNotReached;
  std::u16string system_directory;
  platform::Status volume_path_status = kNotReached;
  std::u16string volume_path;
  platform::Status volume_name_status = kNotReached;
  std::u16string volume_name;  // as answered, with its trailing backslash
  platform::Status open_status = kNotReached;
  std::u16string opened;  // the path opened, without trailing backslashes
  platform::Status device_number_status = kNotReached;
};

// The physical disk number of the volume that holds the Windows system directory: 0 with
// `number` written, or the error of the step that failed with `number` untouched. `steps`, when
// given, receives every step.
platform::Status GetSystemDiskNumber(std::uint32_t& number, SystemDiskSteps* steps = nullptr);

}  // namespace vtx::fingerprint
