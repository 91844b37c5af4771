#include "fingerprint/smbios_identity.h"

#include <algorithm>

#include "fingerprint/smbios_sources.h"
#include "platform/backends.h"

namespace vtx::fingerprint {
namespace {

using platform::Status;

constexpr std::uint32_t kWindowsXp = 0x0105;  // major 5 in the low byte, minor 1 in the next

// Structure types and field offsets within their formatted areas.
constexpr std::uint8_t kSystemInformation = 1, kBaseboard = 2, kSystemEnclosure = 3, kProcessor = 4, kMemoryDevice = 17,
                       kPortableBattery = 22, kSystemPowerSupply = 39;
constexpr std::size_t kSystemSerial = 0x07, kSystemUuid = 0x08;
constexpr std::size_t kBaseboardSerial = 0x07, kBaseboardAssetTag = 0x08;
constexpr std::size_t kChassisSerial = 0x07, kChassisAssetTag = 0x08;
constexpr std::size_t kProcessorId = 0x08, kProcessorSerial = 0x20, kProcessorAssetTag = 0x21;
constexpr std::size_t kMemorySerial = 0x18, kMemoryAssetTag = 0x19, kMemoryPartNumber = 0x1A;
constexpr std::size_t kBatterySerial = 0x07;
constexpr std::size_t kPowerSupplySerial = 0x08, kPowerSupplyAssetTag = 0x09, kPowerSupplyModelPartNumber = 0x0A;
constexpr std::uint32_t kMaximumMemoryDevices = 255;
// Every structure's handle, after its type and length.
constexpr std::size_t kHandle = 2;

class Extractor {
 public:
  explicit Extractor(const RawSmbiosTable& table) : table_(table), copy_(table.copy()) {}

  bool Find(std::uint8_t type, std::uint32_t occurrence, std::size_t& found) const {
    return FindSmbiosStructure(copy_, table_.length, type, occurrence, found) == platform::kErrorSuccess;
  }
  // Fields are read at their offsets, whatever the structure's own length says; the padding
  // keeps every such read inside the copy.
  [[nodiscard]] std::uint8_t Byte(std::size_t at) const { return at < copy_.size() ? copy_[at] : 0; }
  void String(std::size_t structure, std::size_t field, std::string& into) const {
    static_cast<void>(GetSmbiosString(copy_, structure, Byte(structure + field), into));
  }
  // Appends the string to `into`; `alone` receives it on its own.
  void Append(std::size_t structure, std::size_t field, std::string& into, std::optional<std::string>& alone) const {
    std::string text;
    if (GetSmbiosString(copy_, structure, Byte(structure + field), text) != platform::kErrorSuccess) return;
    into += text;
    alone = std::move(text);
  }
  [[nodiscard]] std::uint16_t Handle(std::size_t structure) const {
    return static_cast<std::uint16_t>(Byte(structure + kHandle) | Byte(structure + kHandle + 1) << 8);
  }
  template <std::size_t N>
  void Bytes(std::size_t structure, std::size_t field, std::array<std::uint8_t, N>& into) const {
    for (std::size_t i = 0; i < N; ++i) into[i] = Byte(structure + field + i);
  }
  [[nodiscard]] bool AtLeast(std::uint8_t major, std::uint8_t minor) const {
    return SmbiosVersionAtLeast(table_, major, minor);
  }

 private:
  const RawSmbiosTable& table_;
  std::span<const std::uint8_t> copy_;
};

}  // namespace

void ExtractSmbiosIdentity(const RawSmbiosTable& table, SmbiosIdentity& identity,
                           std::vector<MemoryDeviceStrings>* devices, std::map<std::uint8_t, std::uint16_t>* handles) {
  const Extractor x(table);
  const bool v21 = x.AtLeast(2, 1), v23 = x.AtLeast(2, 3);
  std::size_t s = 0;
  // Where a field came from, for a support view that names the structure.
  const auto found = [&](std::uint8_t type) {
    if (handles != nullptr) (*handles)[type] = x.Handle(s);
  };
  if (x.Find(kSystemInformation, 1, s)) {
    found(kSystemInformation);
    x.String(s, kSystemSerial, identity.system_serial_number);
    if (v21) x.Bytes(s, kSystemUuid, identity.system_uuid);
  }
  if (x.Find(kBaseboard, 1, s)) {
    found(kBaseboard);
    x.String(s, kBaseboardSerial, identity.baseboard_serial_number);
    x.String(s, kBaseboardAssetTag, identity.baseboard_asset_tag);
  }
  if (x.Find(kSystemEnclosure, 1, s)) {
    found(kSystemEnclosure);
    x.String(s, kChassisSerial, identity.chassis_serial_number);
    x.String(s, kChassisAssetTag, identity.chassis_asset_tag);
  }
  if (x.Find(kProcessor, 1, s)) {
    found(kProcessor);
    x.Bytes(s, kProcessorId, identity.processor_id);
    if (v23) {
      x.String(s, kProcessorSerial, identity.processor_serial_number);
      x.String(s, kProcessorAssetTag, identity.processor_asset_tag);
    }
  }
  if (v23) {
    for (std::uint32_t occurrence = 1; occurrence <= kMaximumMemoryDevices && x.Find(kMemoryDevice, occurrence, s);
         ++occurrence) {
      MemoryDeviceStrings device;
      device.handle = x.Handle(s);
      x.Append(s, kMemoryPartNumber, identity.memory_part_numbers, device.part_number);
      x.Append(s, kMemorySerial, identity.memory_serial_numbers, device.serial_number);
      x.Append(s, kMemoryAssetTag, identity.memory_asset_tags, device.asset_tag);
      if (devices != nullptr) devices->push_back(std::move(device));
    }
  }
  if (v21 && x.Find(kPortableBattery, 1, s)) {
    found(kPortableBattery);
    x.String(s, kBatterySerial, identity.battery_serial_number);
  }
  if (v23 && x.Find(kSystemPowerSupply, 1, s)) {
    found(kSystemPowerSupply);
    x.String(s, kPowerSupplyModelPartNumber, identity.power_supply_model_part_number);
    x.String(s, kPowerSupplySerial, identity.power_supply_serial_number);
    x.String(s, kPowerSupplyAssetTag, identity.power_supply_asset_tag);
  }
}

Status ReadSmbiosIdentity(SmbiosIdentity& identity, SmbiosSourceSteps* steps) {
  SmbiosSourceSteps local;
  SmbiosSourceSteps& s = steps != nullptr ? *steps : local;
  s.windows_version = platform::Current().system_volume->GetVersion();
  RawSmbiosTable table;
  const bool xp = (s.windows_version & 0xFFFF) == kWindowsXp;
  const SmbiosSource first = xp ? SmbiosSource::kPhysicalMemory : SmbiosSource::kFirmwareTable;
  Status status = xp ? ReadPhysicalMemorySource(table, &s.trace.physical_memory)
                     : ReadFirmwareTableSource(table, &s.trace.firmware_table);
  s.status[static_cast<std::size_t>(first)] = status;
  SmbiosSource used = first;
  if (status != platform::kErrorSuccess) {
    status = ReadIdentityDriverSource(table, &s.trace.identity_driver);
    s.status[static_cast<std::size_t>(SmbiosSource::kIdentityDriver)] = status;
    used = SmbiosSource::kIdentityDriver;
  }
  identity.status = status;
  if (status != platform::kErrorSuccess) return status;
  s.used = static_cast<int>(used);
  s.major = table.major;
  s.minor = table.minor;
  s.table_length = table.length;
  ExtractSmbiosIdentity(table, identity, &s.memory_devices, &s.structure_handles);
  return status;
}

}  // namespace vtx::fingerprint
