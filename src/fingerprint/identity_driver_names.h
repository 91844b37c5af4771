#pragma once

#include <string_view>

namespace vtx::fingerprint {

// The product's identity driver: the service the fingerprint starts and the device it asks for
// the firmware table when no other source has one.
inline constexpr char16_t kIdentityDriverService[] = u"vtxHWID";
inline constexpr char16_t kIdentityDriverDevice[] = u"\\\\.\\VtxHWID";
// The device's name without the "\\.\" of the device namespace.
inline constexpr std::u16string_view kIdentityDriverDeviceName = std::u16string_view(kIdentityDriverDevice).substr(4);

}  // namespace vtx::fingerprint
