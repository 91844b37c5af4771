#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/emulated/machine_file.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated {

inline constexpr char16_t kIdentityDriverFolderName[] = u"identity-driver";

// The product's identity driver (service "vtxHWID", device "\\.\VtxHWID"), from the folder
// identity-driver/: service.txt says whether the service is installed, what starting it answers
// and how the first (probing) request answers; reply.bin is the reply the driver gives.
struct IdentityDriver {
  enum class Probe { kMoreData, kSuccess, kError };

  bool installed = false;
  Status start_result = kErrorSuccess;
  Probe probe = Probe::kMoreData;
  Status probe_error = kErrorSuccess;
  std::vector<std::uint8_t> reply;

  // Without the folder the service is not installed. A malformed file throws MachineError.
  static IdentityDriver Load(MachineFileReader& files);

  // The driver's answer to its control code with an output area of `output_size` bytes.
  Status Answer(std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) const;
};

}  // namespace vtx::platform::emulated
