#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"
#include "platform/error_codes.h"

namespace vtx::platform::emulated::format {

inline constexpr char16_t kIdentityDriverFolderName[] = u"identity-driver";

// The product's identity driver (service "vtxHWID", device "\\.\VtxHWID"), identity-driver/
// (docs/machine.md, "identity-driver/"): service.txt says whether the service is installed, what
// starting it answers and how the first (probing) request answers; reply.bin is the reply the
// driver gives. Without the folder the service is not installed.
struct IdentityDriver {
  enum class Probe { kMoreData, kSuccess, kError };

  bool installed = false;
  Status start_result = kErrorSuccess;
  Probe probe = Probe::kMoreData;
  Status probe_error = kErrorSuccess;  // with Probe::kError: a non-zero Win32 error
  std::vector<std::uint8_t> reply;

  friend bool operator==(const IdentityDriver&, const IdentityDriver&) = default;
};

// identity-driver/ of the machine. A malformed file throws MachineError.
IdentityDriver ReadIdentityDriver(MachineFileReader& files);

// identity-driver/service.txt with every setting, and reply.bin unless the reply is empty;
// nothing for a driver that is not installed and answers as a missing folder does.
FolderEntries WriteIdentityDriver(const IdentityDriver& driver);

}  // namespace vtx::platform::emulated::format
