#pragma once

#include <string>

#include "recording.h"
#include "fingerprint/identity_driver_names.h"

namespace vtx::inspect::capture {

// The product's identity driver as the fingerprint reaches it: its service and its device's
// name in a machine folder, in ASCII lower case for comparison.
inline std::u16string IdentityServiceLower() { return LowerAscii(fingerprint::kIdentityDriverService); }
inline std::u16string IdentityDeviceLower() { return LowerAscii(fingerprint::kIdentityDriverDeviceName); }

}  // namespace vtx::inspect::capture
