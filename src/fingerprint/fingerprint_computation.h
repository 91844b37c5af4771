#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fingerprint/choose_disk_serial.h"
#include "fingerprint/disk_serial_readers.h"
#include "fingerprint/hardware_fingerprint.h"
#include "fingerprint/smbios_identity.h"
#include "fingerprint/system_disk.h"

namespace vtx::fingerprint {

// Everything one computation of the fingerprint read and made, in the order it did so.
struct FingerprintComputation {
  platform::Status system_disk_status = 0;
  SystemDiskSteps system_disk_steps;
  std::uint32_t disk_number = 0;  // 0 when the lookup failed
  std::array<platform::Status, kDiskReaderCount> reader_status{};
  DiskSerialTexts reader_texts;
  StorageQueryTrace storage_query;  // the first reader's raw serial text
  DiskSerialVote vote;
  std::string disk_serial;  // the chosen serial, as hashed
  SmbiosSourceSteps smbios_steps;
  SmbiosIdentity identity;
  bool disk_input = false;
  bool firmware_input = false;
  HardwareFingerprint parts{};
  Md5Digest combined{};
};

// Queries every source and composes both digests and the combined digest, without the cache or
// the lock: the one computation that GetHardwareFingerprint caches and the support view shows.
FingerprintComputation ComputeHardwareFingerprint();

// The same under the fingerprint lock, so that it never runs beside the first computation of
// GetHardwareFingerprint; the cache is neither read nor written.
FingerprintComputation ComputeHardwareFingerprintLocked();

// The firmware digest's input of an identity: the fourteen texts in their order, then, when its
// status is 0, the UUID and the processor ID. Empty when there is no input at all.
std::string FirmwareDigestInput(const SmbiosIdentity& identity);

// The fourteen texts, in the order they are hashed, with their names.
struct NamedText {
  const char* name;
  const std::string* text;
};
std::array<NamedText, 14> FingerprintTexts(const SmbiosIdentity& identity);

}  // namespace vtx::fingerprint
