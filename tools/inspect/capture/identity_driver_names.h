#pragma once

#include <string_view>

namespace vtx::inspect::capture {

// The product's identity driver as the fingerprint reaches it: its service and its device's
// name in a machine folder, in ASCII lower case for comparison.
inline constexpr std::u16string_view kIdentityServiceLower = u"vtxhwid";
inline constexpr std::u16string_view kIdentityDeviceLower = u"vtxhwid";

}  // namespace vtx::inspect::capture
