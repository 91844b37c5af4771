#pragma once

#include <cstdint>
#include <string>

namespace vtx::provo {

// The packed number that stands for an unreadable version.
inline constexpr std::uint32_t kUnreadableVersion = 0xFFFFFFFF;

// A packed version as "major.minor.build". Bit 31 clear: major in bits 24-31, minor in bits
// 16-23, build in bits 0-15. Bit 31 set: major in bits 16-30, minor 0, build in bits 0-15.
// kUnreadableVersion prints as 4294967295.4294967295.4294967295.
std::u16string FormatVersion(std::uint32_t number);

}  // namespace vtx::provo
