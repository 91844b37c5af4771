#include "fingerprint/hardware_fingerprint.h"

#include "fingerprint/fingerprint_computation.h"
#include "platform/critical_section.h"

namespace vtx::fingerprint {
namespace {

// Waiters of the first computation spin this long before they sleep: the computation is
// mostly device I/O, later calls are a copy.
constexpr std::uint32_t kFingerprintLockSpinCount = 4000;

struct FingerprintCache {
  bool filled = false;
  Md5Digest combined{};
  HardwareFingerprint parts{};
};

// Made when the module is loaded and deleted when it is unloaded, as the cache it guards.
platform::CriticalSection fingerprint_lock(kFingerprintLockSpinCount);
FingerprintCache fingerprint_cache;

}  // namespace

FingerprintComputation ComputeHardwareFingerprintLocked() {
  const platform::CriticalSectionGuard guard(fingerprint_lock);
  return ComputeHardwareFingerprint();
}

std::uint32_t GetHardwareFingerprint(Md5Digest* combined, HardwareFingerprint* parts) {
  const platform::CriticalSectionGuard guard(fingerprint_lock);
  if (!fingerprint_cache.filled) {
    const FingerprintComputation computation = ComputeHardwareFingerprint();
    fingerprint_cache.parts = computation.parts;
    fingerprint_cache.combined = computation.combined;
    // Without any input the next call asks every source again.
    fingerprint_cache.filled = computation.disk_input || computation.firmware_input;
  }
  if (parts != nullptr) *parts = fingerprint_cache.parts;
  if (combined != nullptr) *combined = fingerprint_cache.combined;
  return 0;
}

}  // namespace vtx::fingerprint
