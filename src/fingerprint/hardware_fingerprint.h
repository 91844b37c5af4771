#pragma once

#include <array>
#include <cstdint>

namespace vtx::fingerprint {

// An MD5 digest, bytes in the order the digest defines.
using Md5Digest = std::array<std::uint8_t, 16>;

// Bytes 0-15: the digest of the system disk's serial number; bytes 16-31: the digest of the
// firmware's SMBIOS identity. A digest that had no input is 16 zero bytes.
using HardwareFingerprint = std::array<std::uint8_t, 32>;

// Computes the machine's fingerprint on the first call of the process that finds any input, and
// answers the cached result after that. `combined` receives the MD5 of the 32 fingerprint bytes,
// `parts` the fingerprint; either may be null. Answers 0 whenever it returns: a source that fails
// only leaves its digest zero. Running out of memory while building texts propagates.
std::uint32_t GetHardwareFingerprint(Md5Digest* combined, HardwareFingerprint* parts);

}  // namespace vtx::fingerprint
