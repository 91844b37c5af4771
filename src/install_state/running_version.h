#pragma once

#include <cstdint>
#include <string>

namespace vtx::provo {

// The packed number that stands for an unreadable version.
inline constexpr std::uint32_t kUnreadableVersion = 0xFFFFFFFF;

// Where the running version is kept: this value of HKEY_LOCAL_MACHINE's key, in the 32-bit view.
inline constexpr char16_t kVolatileKey[] = u"SOFTWARE\\VANTOR Software\\Vantor\\Volatile";
inline constexpr char16_t kRunningVersionValue[] = u"RunningVersion";

// A packed version as "major.minor.build". Bit 31 clear: major in bits 24-31, minor in bits
// 16-23, build in bits 0-15. Bit 31 set: major in bits 16-30, minor 0, build in bits 0-15.
// kUnreadableVersion prints as 4294967295.4294967295.4294967295.
std::u16string FormatVersion(std::uint32_t number);

// The packed version of the running program, "RunningVersion" of the product's "Volatile" key in
// the 32-bit view, provided the installation state loads (State::load, which may run the
// installer). False, with `number` untouched, when it does not load; kUnreadableVersion when
// the value is missing or not a 4-byte REG_DWORD. What load throws passes through.
bool ReadRunningVersion(std::uint32_t& number);

}  // namespace vtx::provo
