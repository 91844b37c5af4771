// TEMPORARY: stands in for the real fingerprint computation so that the setup information links
// before that computation is merged; the merge replaces this file with it. It answers what the
// real computation answers on a machine without disks or firmware table: 0, both digests zero.

#include "fingerprint/hardware_fingerprint.h"

namespace vtx::fingerprint {

std::uint32_t GetHardwareFingerprint(Md5Digest* combined, HardwareFingerprint* parts) {
  if (combined != nullptr) combined->fill(0);
  if (parts != nullptr) parts->fill(0);
  return 0;
}

}  // namespace vtx::fingerprint
