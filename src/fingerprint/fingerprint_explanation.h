#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fingerprint/fingerprint_computation.h"
#include "fingerprint/hex_text.h"

namespace vtx::fingerprint {

// An identity value that is a known placeholder of firmware or disk makers rather than an
// identity: two machines with the same placeholders share that part of the fingerprint.
struct PlaceholderFlag {
  std::string field;   // "system serial number", "system UUID", "disk serial", ...
  std::string value;   // as read (hexadecimal for the UUID and the processor ID)
  std::string reason;  // why it is taken for a placeholder
  // For a memory field, the handle of the device whose string `value` is: a memory field
  // concatenates one string per device, and each is flagged on its own.
  std::optional<std::uint16_t> device;
};

// Why `text` is taken for a placeholder, or nothing when it is not one.
std::optional<std::string> PlaceholderReason(std::string_view text);

// Where each part of the fingerprint came from: one fresh computation, exactly as
// GetHardwareFingerprint's first one (it queries every source again, under the fingerprint lock,
// and leaves the cache alone), with the texts the collector shows. Flags never change what is
// hashed.
struct FingerprintExplanation {
  FingerprintComputation computation;
  std::string fingerprint;  // the 64 digits as the setup information renders them
  std::string combined;     // 32 digits
  std::vector<PlaceholderFlag> placeholders;
};
FingerprintExplanation ExplainHardwareFingerprint();

// The known placeholders among a computation's disk serial and identity fields. With the memory
// devices the extraction read, the memory fields are flagged device by device; without them,
// a memory field is flagged when it is made of placeholder texts alone.
std::vector<PlaceholderFlag> FindPlaceholders(const std::string& disk_serial, const SmbiosIdentity& identity,
                                              const std::vector<MemoryDeviceStrings>* devices = nullptr);

}  // namespace vtx::fingerprint
