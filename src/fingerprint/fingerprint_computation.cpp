#include "fingerprint/fingerprint_computation.h"

#include "fingerprint/disk_serial_readers.h"
#include "fingerprint/md5.h"

namespace vtx::fingerprint {
namespace {

void Feed(Md5& md5, const std::string& text) { md5.Update(text.data(), text.size()); }

}  // namespace

std::array<NamedText, 14> FingerprintTexts(const SmbiosIdentity& identity) {
  return {{{"system serial number", &identity.system_serial_number},
           {"baseboard serial number", &identity.baseboard_serial_number},
           {"baseboard asset tag", &identity.baseboard_asset_tag},
           {"chassis serial number", &identity.chassis_serial_number},
           {"chassis asset tag", &identity.chassis_asset_tag},
           {"processor serial number", &identity.processor_serial_number},
           {"processor asset tag", &identity.processor_asset_tag},
           {"memory part numbers", &identity.memory_part_numbers},
           {"memory serial numbers", &identity.memory_serial_numbers},
           {"memory asset tags", &identity.memory_asset_tags},
           {"battery serial number", &identity.battery_serial_number},
           {"power-supply model part number", &identity.power_supply_model_part_number},
           {"power-supply serial number", &identity.power_supply_serial_number},
           {"power-supply asset tag", &identity.power_supply_asset_tag}}};
}

std::string FirmwareDigestInput(const SmbiosIdentity& identity) {
  std::string input;
  for (const NamedText& text : FingerprintTexts(identity)) input += *text.text;
  if (identity.status == platform::kErrorSuccess) {
    input.append(identity.system_uuid.begin(), identity.system_uuid.end());
    input.append(identity.processor_id.begin(), identity.processor_id.end());
  }
  return input;
}

FingerprintComputation ComputeHardwareFingerprint() {
  FingerprintComputation c;
  std::uint32_t number = 0;
  c.system_disk_status = GetSystemDiskNumber(number, &c.system_disk_steps);
  c.disk_number = c.system_disk_status == platform::kErrorSuccess ? number : 0;
  for (std::size_t i = 0; i < kDiskReaderCount; ++i)
    c.reader_status[i] = i == kStorageQueryReader  // called with its trace for the explanation
                             ? ReadSerialByStorageQueryTraced(c.disk_number, c.reader_texts[i], c.storage_query)
                             : kDiskReaders[i].read(c.disk_number, c.reader_texts[i]);
  ReadSmbiosIdentity(c.identity, &c.smbios_steps);

  Md5 disk, firmware;
  c.vote = CountDiskSerialVotes(c.reader_texts);
  c.disk_serial = ChooseDiskSerial(c.reader_texts);
  if (!c.disk_serial.empty()) {
    Feed(disk, c.disk_serial);
    c.disk_input = true;
  }
  for (const NamedText& text : FingerprintTexts(c.identity)) {
    if (text.text->empty()) continue;
    Feed(firmware, *text.text);
    c.firmware_input = true;
  }
  if (c.identity.status == platform::kErrorSuccess) {
    firmware.Update(c.identity.system_uuid.data(), c.identity.system_uuid.size());
    firmware.Update(c.identity.processor_id.data(), c.identity.processor_id.size());
    c.firmware_input = true;
  }
  // A digest without input stays zero: it is not the digest of the empty text.
  if (c.disk_input) {
    const Md5Digest digest = disk.Finish();
    std::copy(digest.begin(), digest.end(), c.parts.begin());
  }
  if (c.firmware_input) {
    const Md5Digest digest = firmware.Finish();
    std::copy(digest.begin(), digest.end(), c.parts.begin() + 16);
  }
  c.combined = Md5Of(c.parts);
  return c;
}

}  // namespace vtx::fingerprint
