// disks/, firmware/, identity-driver/ and devices/: each disk reader's reply as the reader got
// it, the firmware table as GetSystemFirmwareTable answered it, the physical memory the reader
// looked at, the identity driver's service and reply; and, under devices/, every answer of a
// device that the disk and driver files alone would not give back.

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "fingerprint/identity_driver_names.h"
#include "machine_files.h"
#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/emulated/device_answers.h"
#include "platform/emulated/disk_requests.h"
#include "platform/emulated/format/devices.h"
#include "platform/emulated/format/disks.h"
#include "platform/emulated/format/firmware.h"
#include "platform/emulated/format/identity_driver.h"
#include "platform/firmware_port.h"
#include "platform/portable/capture_record.h"
#include "platform/portable/firmware_table_file.h"
#include "platform/portable/utf_strings.h"
#include "platform/services_port.h"
#include "recording_hardware.h"

namespace vtx::inspect::capture {
namespace {

// The most a machine reads of one file.
constexpr std::uint64_t kMachineFileLimit = platform::portable::kMostCapturedFileBytes;

constexpr std::u16string_view kPhysicalDrive = u"physicaldrive";
constexpr std::u16string_view kScsiPort = u"scsi";

// Decimal digits, every one of them, as the machine reads a device's number: nothing for a text
// that is no number or one beyond 32 bits.
std::optional<std::uint32_t> Number(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - u'0');
    if (number > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

bool IsDiskName(std::u16string_view lower) {
  for (const std::u16string_view prefix : {kPhysicalDrive, kScsiPort})
    if (lower.substr(0, prefix.size()) == prefix && lower.size() > prefix.size() && lower[prefix.size()] >= u'0' &&
        lower[prefix.size()] <= u'9')
      return true;
  return false;
}

// The disk number of "physicaldriveN" or "scsiN".
std::optional<std::uint32_t> DiskOf(std::u16string_view lower) {
  for (const std::u16string_view prefix : {kPhysicalDrive, kScsiPort})
    if (lower.substr(0, prefix.size()) == prefix) return Number(lower.substr(prefix.size()));
  return std::nullopt;
}

std::string CodeName(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
  return text;
}

const DeviceRequest* Succeeded(const Device& device, std::uint32_t code) {
  const DeviceRequest* best = nullptr;
  for (const DeviceRequest& request : device.requests)
    if (request.code == code && request.status == platform::kErrorSuccess &&
        (best == nullptr || request.output.size() > best->output.size()))
      best = &request;
  return best;
}

using Disks = std::map<std::uint32_t, platform::emulated::DiskFilesRead>;
using platform::emulated::DeviceKind;
namespace format = platform::emulated::format;
using platform::portable::ToUtf8;

// What the disks' replies give back of their files, from the readers' requests on their drives
// and ports.
Disks DisksRead(const Recording& recording, std::vector<std::string>& notes) {
  Disks disks;
  for (const auto& [lower, device] : recording.devices) {
    const std::optional<std::uint32_t> number = DiskOf(lower);
    if (!number) {
      if (IsDiskName(lower))
        notes.push_back("not kept: the disk " + ToUtf8(recording.device_names.at(lower)) +
                        ", whose number no machine folder can hold (at most 4294967295)");
      continue;
    }
    const bool port = lower.substr(0, kScsiPort.size()) == kScsiPort;
    for (const DeviceRequest& request : device.requests) {
      const platform::emulated::DiskRequest* row = platform::emulated::FindDiskRequest(request.code, port);
      if (request.status != platform::kErrorSuccess || row == nullptr || row->take == nullptr) continue;
      if (!row->take(request.input, request.output, disks[*number]))
        notes.push_back("not kept: " + ToUtf8(recording.device_names.at(lower)) + " answered request " +
                        CodeName(request.code) + " for another disk than its own");
    }
  }
  return disks;
}

// The machine's disks: each disk that answered, with what its readers got; its drive and its port
// then exist in the machine.
format::Disks DiskValues(const Disks& read, std::set<std::u16string>& existing) {
  format::Disks disks;
  for (const auto& [number, disk] : read) {
    if (!disk.descriptor && !disk.identify) continue;
    format::Disk& value = disks[number];
    value.descriptor = disk.descriptor ? *disk.descriptor : format::DescriptorWithoutSerial();
    value.identify = disk.identify;
    for (const std::u16string_view prefix : {kPhysicalDrive, kScsiPort}) {
      const std::string digits = std::to_string(number);
      existing.insert(std::u16string(prefix) + std::u16string(digits.begin(), digits.end()));
    }
  }
  return disks;
}

// The firmware table, kept only as the machine reads it back: an answer its reader refuses (an
// SMBIOS major version of 0 or above 9, an empty table, as the kernel's pair of files may give) is
// left out with a note.
void TakeFirmwareTable(const Recording& recording, format::Firmware& firmware, std::vector<std::string>& notes) {
  std::string refused;
  if (recording.firmware_table && !platform::portable::ReadFirmwareTableFile(*recording.firmware_table, refused)) {
    notes.push_back("not kept: the firmware table the system answered, which a machine folder cannot hold: it " +
                    refused + "; the machine answers \"not found\" (2)");
  } else if (recording.firmware_table) {
    firmware.rsmb = *recording.firmware_table;
  } else if (recording.firmware_table_error && *recording.firmware_table_error != platform::kErrorFileNotFound &&
             *recording.firmware_table_error != platform::kErrorProcNotFound) {
    notes.push_back("not kept: GetSystemFirmwareTable failed with error " +
                    std::to_string(*recording.firmware_table_error) + "; the machine answers \"not found\" (2)");
  }
}

// What the reader read of physical memory, at its addresses.
void TakePhysicalMemory(const Recording& recording, format::Firmware& firmware, std::vector<std::string>& notes) {
  if (!recording.physical_memory_open || *recording.physical_memory_open < 0 || recording.physical_memory.empty())
    return;
  const std::uint64_t end = format::PhysicalMemoryEnd(recording.physical_memory);
  if (end > kMachineFileLimit) {
    notes.push_back("not kept: the physical memory read reaches address " + std::to_string(end) +
                    ", beyond what a machine file holds");
    return;
  }
  firmware.physical_memory = format::PhysicalMemoryImage(recording.physical_memory);
}

// The probe's outcome and the largest reply.
void TakeDriverReplies(const Device& device, format::IdentityDriver& driver) {
  using Probe = format::IdentityDriver::Probe;
  const DeviceRequest* probe = nullptr;
  const DeviceRequest* reply = nullptr;
  for (const DeviceRequest& request : device.requests) {
    if (request.code != platform::kIoctlIdentityDriverSmbios) continue;
    if (request.output_size == platform::kDriverProbeSize && probe == nullptr)
      probe = &request;
    else if (request.status == platform::kErrorSuccess &&
             (reply == nullptr || request.output.size() > reply->output.size()))
      reply = &request;
  }
  if (probe != nullptr && probe->status == platform::kErrorSuccess) {
    driver.probe = Probe::kSuccess;
  } else if (probe != nullptr && probe->status != platform::kErrorMoreData) {
    driver.probe = Probe::kError;
    driver.probe_error = probe->status;
  }
  if (reply != nullptr)
    driver.reply = reply->output;
  else if (driver.probe == Probe::kSuccess)
    driver.reply = probe->output;
}

// The identity driver's service, its start result and its replies; its device then exists.
format::IdentityDriver DriverValue(const Recording& recording, std::vector<std::string>& notes,
                                   std::set<std::u16string>& existing) {
  format::IdentityDriver driver;
  if (recording.identity_service && recording.identity_service->open == platform::kErrorSuccess) {
    const std::u16string device = LowerAscii(fingerprint::kIdentityDriverDeviceName);
    driver.installed = true;
    driver.start_result = recording.identity_service->start.value_or(0);
    if (const auto found = recording.devices.find(device); found != recording.devices.end())
      TakeDriverReplies(found->second, driver);
    existing.insert(device);
  } else if (recording.identity_service && recording.identity_service->open != platform::kErrorServiceDoesNotExist) {
    notes.push_back("not kept: opening the identity driver's service failed with error " +
                    std::to_string(recording.identity_service->open) + "; the machine answers 1060");
  }
  return driver;
}

// The kind of device the machine makes of a name, as its devices port tells them apart.
DeviceKind KindOf(std::u16string_view lower, const std::set<std::u16string>& existing) {
  if (lower == LowerAscii(fingerprint::kIdentityDriverDeviceName)) return DeviceKind::kIdentityDriver;
  if (DiskOf(lower))
    return lower.substr(0, kPhysicalDrive.size()) == kPhysicalDrive ? DeviceKind::kDisk : DeviceKind::kScsiPort;
  return existing.count(std::u16string(lower)) != 0 ? DeviceKind::kVolume : DeviceKind::kFixedOnly;
}

// The reply under devices/NAME/ for one request code of an opened device: the successful
// answer, or the failure, unless the machine's files above give either back.
void TakeCodeReply(const Device& device, std::uint32_t code, DeviceKind kind, bool exists, bool has_identify,
                   format::Device& value) {
  const DeviceRequest* success = Succeeded(device, code);
  if (platform::emulated::AnswersFromMachineFiles(kind, code, success != nullptr)) return;
  if (success != nullptr) {
    value.replies[code].bytes = success->output;
    return;
  }
  const auto failed = std::find_if(device.requests.begin(), device.requests.end(),
                                   [&](const DeviceRequest& request) { return request.code == code; });
  if (failed->status != platform::kErrorInvalidFunction ||
      !platform::emulated::AnswersInvalidFunction(exists ? kind : DeviceKind::kFixedOnly, has_identify, code))
    value.replies[code].error = failed->status;
}

// devices/: every answer of a device that the files above do not give back: failed opens, fixed
// replies, errors; and every device that opened where the files above make none.
format::Devices DeviceValues(const Recording& recording, const format::Disks& disks,
                             const std::set<std::u16string>& existing) {
  format::Devices devices;
  for (const auto& [lower, device] : recording.devices) {
    const bool exists = existing.count(lower) != 0;
    format::Device value{ToUtf8(recording.device_names.at(lower)), std::nullopt, {}};
    const bool opened = std::any_of(device.opens.begin(), device.opens.end(),
                                    [](const DeviceOpen& open) { return open.status == platform::kErrorSuccess; });
    if (!opened) {
      const platform::Status error = device.opens.front().status;
      if (error != platform::kErrorFileNotFound || exists) value.open_error = error;
    } else {
      const DeviceKind kind = KindOf(lower, existing);
      const std::optional<std::uint32_t> number = DiskOf(lower);
      const bool has_identify = number && disks.count(*number) != 0 && disks.at(*number).identify.has_value();
      std::set<std::uint32_t> codes;
      for (const DeviceRequest& request : device.requests) codes.insert(request.code);
      for (const std::uint32_t code : codes) TakeCodeReply(device, code, kind, exists, has_identify, value);
    }
    if (value.open_error || !value.replies.empty() || (opened && !exists))
      devices[format::DeviceKey(value.name)] = std::move(value);
  }
  return devices;
}

}  // namespace

std::vector<MachineFile> HardwareFiles(const Recording& recording, std::vector<std::string>& notes) {
  std::vector<MachineFile> files;
  std::set<std::u16string> existing;  // the devices the machine folder makes exist, in lower case
  const format::Disks disks = DiskValues(DisksRead(recording, notes), existing);
  files = format::WriteDisks(disks);
  if (recording.system_volume) {
    std::u16string volume = *recording.system_volume;
    if (!volume.empty() && volume.back() == u'\\') volume.pop_back();
    existing.insert(LowerAscii(format::DeviceFolderName(volume)));
  }
  format::Firmware firmware;
  TakeFirmwareTable(recording, firmware, notes);
  TakePhysicalMemory(recording, firmware, notes);
  for (MachineFile& file : format::WriteFirmware(firmware)) files.push_back(std::move(file));
  const format::IdentityDriver driver = DriverValue(recording, notes, existing);
  for (MachineFile& file : format::WriteIdentityDriver(driver)) files.push_back(std::move(file));
  for (MachineFile& file : format::WriteDevices(DeviceValues(recording, disks, existing)))
    files.push_back(std::move(file));
  return files;
}

std::vector<MachineFile> MachineFiles(const Recording& recording, std::vector<std::string>& notes) {
  std::vector<MachineFile> files;
  for (std::vector<MachineFile> part : {RegistryFiles(recording), SettingsFiles(recording, notes),
                                        DriveFiles(recording), HardwareFiles(recording, notes)})
    for (MachineFile& file : part) files.push_back(std::move(file));
  return files;
}

}  // namespace vtx::inspect::capture
