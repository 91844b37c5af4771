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
#include "platform/firmware_port.h"
#include "platform/portable/capture_record.h"
#include "platform/portable/firmware_table_file.h"
#include "platform/portable/utf_strings.h"
#include "platform/services_port.h"
#include "recording_hardware.h"

namespace vtx::inspect::capture {
namespace {

// Where the IDENTIFY block lies in a SMART receive-data reply (after the 16-byte header of
// SENDCMDOUTPARAMS) and in a SCSI miniport reply (after the 28-byte SRB_IO_CONTROL header);
// the command byte of the SMART request and the drive number of the miniport request.
constexpr std::size_t kIdentifySize = 512;
constexpr std::size_t kSmartIdentifyAt = 16;
constexpr std::size_t kSmartCommandAt = 10;
constexpr std::size_t kMiniportIdentifyAt = 44;
constexpr std::size_t kMiniportDriveAt = 40;
// The identity driver's first request asks for the reply's 12-byte header.
constexpr std::uint32_t kDriverProbeSize = 12;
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

struct Disk {
  std::optional<Bytes> descriptor, identify;
};

void TakeIdentify(Disk& disk, const Bytes& output, std::size_t at) {
  if (!disk.identify && output.size() >= at + kIdentifySize)
    disk.identify = Bytes(output.begin() + static_cast<std::ptrdiff_t>(at),
                          output.begin() + static_cast<std::ptrdiff_t>(at + kIdentifySize));
}

using platform::portable::ToUtf8;

// The disks the readers asked, by number, with the replies their files hold.
std::map<std::uint32_t, Disk> RecordedDisks(const Recording& recording, std::vector<std::string>& notes) {
  std::map<std::uint32_t, Disk> disks;
  for (const auto& [lower, device] : recording.devices) {
    const std::optional<std::uint32_t> number = DiskOf(lower);
    if (!number) {
      if (IsDiskName(lower))
        notes.push_back("not kept: the disk " + ToUtf8(recording.device_names.at(lower)) +
                        ", whose number no machine folder can hold (at most 4294967295)");
      continue;
    }
    Disk& disk = disks[*number];
    if (lower.substr(0, kPhysicalDrive.size()) == kPhysicalDrive) {
      if (const DeviceRequest* query = Succeeded(device, platform::kIoctlStorageQueryProperty))
        disk.descriptor = query->output;
      for (const DeviceRequest& request : device.requests)
        if (request.code == platform::kSmartRcvDriveData && request.status == platform::kErrorSuccess &&
            request.input.size() > kSmartCommandAt && request.input[kSmartCommandAt] == platform::kAtaIdentifyDevice)
          TakeIdentify(disk, request.output, kSmartIdentifyAt);
    } else {
      for (const DeviceRequest& request : device.requests)
        if (request.code == platform::kIoctlScsiMiniport && request.status == platform::kErrorSuccess &&
            request.input.size() > kMiniportDriveAt) {
          if (request.input[kMiniportDriveAt] == 0)
            TakeIdentify(disk, request.output, kMiniportIdentifyAt);
          else
            notes.push_back("not kept: SCSI port " + std::to_string(*number) + " answered for a second target");
        }
    }
  }
  return disks;
}

// The disks' own files; each disk's devices exist on the machine.
void AppendDiskFiles(const std::map<std::uint32_t, Disk>& disks, std::vector<MachineFile>& files,
                     std::set<std::u16string>& existing) {
  for (const auto& [number, disk] : disks) {
    if (!disk.descriptor && !disk.identify) continue;
    const std::string folder = "disks/" + std::to_string(number) + "/";
    if (disk.descriptor) files.push_back({folder + "descriptor.bin", false, *disk.descriptor});
    if (disk.identify) files.push_back({folder + "identify.bin", false, *disk.identify});
    for (const std::u16string_view prefix : {kPhysicalDrive, kScsiPort}) {
      const std::string digits = std::to_string(number);
      existing.insert(std::u16string(prefix) + std::u16string(digits.begin(), digits.end()));
    }
  }
}

// The firmware table.
void AppendFirmwareTable(const Recording& recording, std::vector<std::string>& notes, std::vector<MachineFile>& files) {
  // The table is written only as the machine reads it back: an answer its reader refuses (an
  // SMBIOS major version of 0 or above 9, an empty table, as the kernel's pair of files may give)
  // is left out with a note.
  std::string refused;
  if (recording.firmware_table && !platform::portable::ReadFirmwareTableFile(*recording.firmware_table, refused)) {
    notes.push_back("not kept: the firmware table the system answered, which a machine folder cannot hold: it " +
                    refused + "; the machine answers \"not found\" (2)");
  } else if (recording.firmware_table) {
    files.push_back({"firmware/smbios.bin", false, *recording.firmware_table});
  } else if (recording.firmware_table_error && *recording.firmware_table_error != platform::kErrorFileNotFound &&
             *recording.firmware_table_error != platform::kErrorProcNotFound) {
    notes.push_back("not kept: GetSystemFirmwareTable failed with error " +
                    std::to_string(*recording.firmware_table_error) + "; the machine answers \"not found\" (2)");
  }
}

// The physical memory the reader looked at, as one image from address 0.
void AppendPhysicalMemory(const Recording& recording, std::vector<std::string>& notes,
                          std::vector<MachineFile>& files) {
  if (recording.physical_memory_open && *recording.physical_memory_open >= 0 && !recording.physical_memory.empty()) {
    const auto last = std::max_element(
        recording.physical_memory.begin(), recording.physical_memory.end(),
        [](const auto& a, const auto& b) { return a.first + a.second.size() < b.first + b.second.size(); });
    const std::uint64_t end = last->first + last->second.size();
    if (end > kMachineFileLimit) {
      notes.push_back("not kept: the physical memory read reaches address " + std::to_string(end) +
                      ", beyond what a machine file holds");
    } else {
      MachineFile image{"firmware/physical-memory.bin", false, Bytes(static_cast<std::size_t>(end), 0)};
      for (const auto& [address, bytes] : recording.physical_memory)
        std::copy(bytes.begin(), bytes.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(address));
      files.push_back(std::move(image));
    }
  }
}

// The identity driver's service and reply; its device exists when its service does.
void AppendIdentityDriverFiles(const Recording& recording, std::vector<std::string>& notes,
                               std::vector<MachineFile>& files, std::set<std::u16string>& existing) {
  const std::u16string driver = LowerAscii(fingerprint::kIdentityDriverDeviceName);
  if (recording.identity_service && recording.identity_service->open == platform::kErrorSuccess) {
    std::string service = "Service=installed\n";
    service += "Start=" + std::to_string(recording.identity_service->start.value_or(0)) + "\n";
    const auto found = recording.devices.find(driver);
    if (found != recording.devices.end()) {
      const DeviceRequest* probe = nullptr;
      const DeviceRequest* reply = nullptr;
      for (const DeviceRequest& request : found->second.requests) {
        if (request.code != platform::kIoctlIdentityDriverSmbios) continue;
        if (request.output_size == kDriverProbeSize && probe == nullptr)
          probe = &request;
        else if (request.status == platform::kErrorSuccess &&
                 (reply == nullptr || request.output.size() > reply->output.size()))
          reply = &request;
      }
      if (probe != nullptr)
        service += "Probe=" +
                   (probe->status == platform::kErrorMoreData  ? std::string("more-data")
                    : probe->status == platform::kErrorSuccess ? std::string("success")
                                                               : std::to_string(probe->status)) +
                   "\n";
      if (reply != nullptr)
        files.push_back({"identity-driver/reply.bin", false, reply->output});
      else if (probe != nullptr && probe->status == platform::kErrorSuccess)
        files.push_back({"identity-driver/reply.bin", false, probe->output});
    }
    files.push_back({"identity-driver/service.txt", false, TextBytes(service)});
    existing.insert(driver);
  } else if (recording.identity_service && recording.identity_service->open != platform::kErrorServiceDoesNotExist) {
    notes.push_back("not kept: opening the identity driver's service failed with error " +
                    std::to_string(recording.identity_service->open) + "; the machine answers 1060");
  }
}

// What the files above do not give back: failed opens, fixed replies, errors.
void AppendDeviceFiles(const Recording& recording, const std::map<std::uint32_t, Disk>& disks,
                       const std::set<std::u16string>& existing, std::vector<MachineFile>& files) {
  const std::u16string driver = LowerAscii(fingerprint::kIdentityDriverDeviceName);
  for (const auto& [lower, device] : recording.devices) {
    const std::u16string& name = recording.device_names.at(lower);
    const std::string folder = "devices/" + ToUtf8(name) + "/";
    std::vector<MachineFile> replies;
    const bool opened = std::any_of(device.opens.begin(), device.opens.end(),
                                    [](const DeviceOpen& open) { return open.status == platform::kErrorSuccess; });
    if (!opened) {
      const platform::Status error = device.opens.front().status;
      if (error != platform::kErrorFileNotFound || existing.count(lower) != 0)
        replies.push_back({folder + "open.error", false, TextBytes(std::to_string(error) + "\n")});
    } else {
      std::set<std::uint32_t> codes;
      for (const DeviceRequest& request : device.requests) codes.insert(request.code);
      const std::optional<std::uint32_t> number = DiskOf(lower);
      const bool disk_identify = number && disks.count(*number) != 0 && disks.at(*number).identify.has_value();
      for (const std::uint32_t code : codes) {
        if (lower == driver && code == platform::kIoctlIdentityDriverSmbios) continue;
        if (const DeviceRequest* success = Succeeded(device, code)) {
          // The disk's and the volume's own files answer these.
          if (code == platform::kIoctlStorageGetDeviceNumber || code == platform::kIoctlStorageQueryProperty ||
              code == platform::kSmartRcvDriveData || code == platform::kIoctlScsiMiniport)
            continue;
          replies.push_back({folder + CodeName(code) + ".bin", false, success->output});
          continue;
        }
        // A device answers "invalid function" (1) for what it does not know; a disk without
        // IDENTIFY block so answers the SMART and miniport requests.
        const auto failed = std::find_if(device.requests.begin(), device.requests.end(),
                                         [&](const DeviceRequest& request) { return request.code == code; });
        const bool smart = code == platform::kSmartGetVersion || code == platform::kSmartRcvDriveData ||
                           code == platform::kIoctlScsiMiniport;
        const bool answers_invalid_function = existing.count(lower) == 0 || (number && smart && !disk_identify) ||
                                              (!number && code != platform::kIoctlStorageGetDeviceNumber);
        if (failed->status != platform::kErrorInvalidFunction || !answers_invalid_function)
          replies.push_back(
              {folder + CodeName(code) + ".error", false, TextBytes(std::to_string(failed->status) + "\n")});
      }
    }
    if (!replies.empty() || (opened && existing.count(lower) == 0)) {
      files.push_back({folder.substr(0, folder.size() - 1), true, {}});
      for (MachineFile& reply : replies) files.push_back(std::move(reply));
    }
  }
}

}  // namespace

std::vector<MachineFile> HardwareFiles(const Recording& recording, std::vector<std::string>& notes) {
  std::vector<MachineFile> files;
  const std::map<std::uint32_t, Disk> disks = RecordedDisks(recording, notes);
  std::set<std::u16string> existing;  // the devices the machine folder makes exist, in lower case
  AppendDiskFiles(disks, files, existing);
  if (recording.system_volume) {
    std::u16string volume = *recording.system_volume;
    if (!volume.empty() && volume.back() == u'\\') volume.pop_back();
    existing.insert(LowerAscii(DeviceName(volume)));
  }

  AppendFirmwareTable(recording, notes, files);
  AppendPhysicalMemory(recording, notes, files);
  AppendIdentityDriverFiles(recording, notes, files, existing);
  AppendDeviceFiles(recording, disks, existing, files);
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
