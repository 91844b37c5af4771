#include "fingerprint/disk_serial_readers.h"

#include <algorithm>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "fingerprint/reader_buffer.h"
#include "fingerprint/serial_text.h"
#include "platform/backends.h"
#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/files_port.h"
#include "platform/owned_hardware_handles.h"
#include "platform/portable/little_endian.h"

namespace vtx::fingerprint {
namespace {

using platform::Current;
using platform::Status;

// Windows 8 (6.2) reports the descriptor's serial as plain text; before it, often as
// hexadecimal digit pairs of the byte-swapped IDENTIFY field.
constexpr std::uint32_t kPlainSerialMajor = 6, kPlainSerialMinor = 2;

// The descriptor area is far larger than any real descriptor, so one request suffices.
constexpr std::uint32_t kDescriptorAreaSize = 4096;

constexpr std::uint32_t kMaximumAddressedDisk = 16;

std::u16string DevicePath(std::u16string_view prefix, std::uint32_t number, std::u16string_view suffix) {
  std::u16string path(prefix);
  const std::string digits = std::to_string(number);
  path.append(digits.begin(), digits.end());
  path.append(suffix);
  return path;
}

Status Open(const std::u16string& path, std::uint32_t access, platform::OwnedDevice& device) {
  platform::DeviceHandle handle = nullptr;
  const Status status = Current().devices->CreateFileW(
      path.c_str(), access, platform::kFileShareRead | platform::kFileShareWrite, platform::kOpenExisting, 0, handle);
  if (status == platform::kErrorSuccess) device.reset(handle);
  return status;
}

Status Request(const platform::OwnedDevice& device, std::uint32_t code, const std::vector<std::uint8_t>* input,
               std::uint32_t input_size, std::vector<std::uint8_t>& output, std::uint32_t output_size,
               std::uint32_t& returned) {
  returned = 0;
  return Current().devices->DeviceIoControl(device.get(), code, input != nullptr ? input->data() : nullptr, input_size,
                                            output.data(), output_size, returned);
}

constexpr std::u16string_view kPhysicalDrive = u"\\\\.\\PhysicalDrive";
constexpr std::u16string_view kScsiPort = u"\\\\.\\Scsi";

Status SmartVersion(const platform::OwnedDevice& device, std::vector<std::uint8_t>& version) {
  if (!Allocate(version, platform::kGetVersionSize)) return platform::kErrorNotEnoughMemory;
  std::uint32_t returned = 0;
  return Request(device, platform::kSmartGetVersion, nullptr, 0, version, platform::kGetVersionSize, returned);
}

// Opens disk `disk` for the SMART requests, which need read and write access, and asks for its
// SMART version, which `version` receives.
Status OpenSmartDisk(std::uint32_t disk, platform::OwnedDevice& device, std::vector<std::uint8_t>& version) {
  if (const Status status =
          Open(DevicePath(kPhysicalDrive, disk, u""), platform::kGenericRead | platform::kGenericWrite, device))
    return status;
  return SmartVersion(device, version);
}

// Sends the SMART receive-data request with the first `sent` bytes of `input` and takes the
// serial from the IDENTIFY block of the reply in `output`.
Status ReceiveIdentify(const platform::OwnedDevice& device, const std::vector<std::uint8_t>& input, std::uint32_t sent,
                       std::vector<std::uint8_t>& output, std::string& text) {
  std::uint32_t returned = 0;
  if (const Status status =
          Request(device, platform::kSmartRcvDriveData, &input, sent, output, platform::kSendCmdOutSize, returned))
    return status;
  ExtractAtaSerial(std::span<const std::uint8_t>(output).subspan(platform::kSendCmdOutHeaderSize), text);
  return platform::kErrorSuccess;
}

}  // namespace

Status ReadSerialByStorageQuery(std::uint32_t disk, std::string& text) {
  StorageQueryTrace unused;
  return ReadSerialByStorageQueryTraced(disk, text, unused);
}

Status ReadSerialByStorageQueryTraced(std::uint32_t disk, std::string& text, StorageQueryTrace& trace) {
  const std::uint32_t version = Current().system_volume->GetVersion();
  const std::uint32_t major = version & 0xFF, minor = (version >> 8) & 0xFF;
  platform::OwnedDevice device;
  if (const Status status = Open(DevicePath(kPhysicalDrive, disk, u""), 0, device)) return status;
  std::vector<std::uint8_t> query, descriptor;
  if (!Allocate(query, platform::kPropertyQuerySize) || !Allocate(descriptor, kDescriptorAreaSize + 1))
    return platform::kErrorNotEnoughMemory;
  std::uint32_t returned = 0;
  if (const Status status = Request(device, platform::kIoctlStorageQueryProperty, &query, platform::kPropertyQuerySize,
                                    descriptor, kDescriptorAreaSize, returned))
    return status;
  returned = std::min(returned, kDescriptorAreaSize);
  const std::uint32_t offset =
      returned >= platform::kDescriptorSerialOffset + 4
          ? platform::portable::ReadLittleEndian32(descriptor, platform::kDescriptorSerialOffset)
          : 0;
  if (offset == 0 || offset >= returned) return platform::kErrorInvalidData;
  // The extra zero byte behind the area ends a text that the reply does not end.
  const auto* start = reinterpret_cast<const char*>(descriptor.data() + offset);
  std::string_view source(start, static_cast<std::size_t>(std::find(start, start + (returned - offset), '\0') - start));
  std::string serial;
  const bool plain = major > kPlainSerialMajor || (major == kPlainSerialMajor && minor >= kPlainSerialMinor);
  if (plain) {
    serial.assign(start);
  } else {
    DecodeSerialText(source, true, serial);
  }
  trace = StorageQueryTrace{true, returned, offset, std::string(source), !plain};
  TrimWhiteSpace(serial);
  text = std::move(serial);
  return platform::kErrorSuccess;
}

Status ReadSerialBySmartIdentify(std::uint32_t disk, std::string& text) {
  if (disk >= kMaximumAddressedDisk) return platform::kErrorNotFound;
  platform::OwnedDevice device;
  std::vector<std::uint8_t> version;
  if (const Status status = OpenSmartDisk(disk, device, version)) return status;
  const std::uint8_t map = version[platform::kGetVersionDeviceMap];
  if (map == 0) return platform::kErrorNotFound;
  const std::uint32_t atapi_bit = platform::kGetVersionFirstAtapiBit + disk;
  const bool atapi = atapi_bit < 8 && (map >> atapi_bit & 1) != 0;
  std::vector<std::uint8_t> input, output;
  if (!Allocate(output, platform::kSendCmdOutSize) || !Allocate(input, platform::kSendCmdInSize))
    return platform::kErrorNotEnoughMemory;
  platform::portable::WriteLittleEndian32(input, platform::kSendCmdInBufferSize, platform::kIdentifyBlockSize);
  input[platform::kSendCmdInSectorCount] = 1;
  input[platform::kSendCmdInDriveHead] =
      static_cast<std::uint8_t>(platform::kDriveHeadBase | ((disk & 1) != 0 ? platform::kDriveHeadSlave : 0));
  input[platform::kSendCmdInCommand] = atapi ? platform::kAtaIdentifyPacketDevice : platform::kAtaIdentifyDevice;
  input[platform::kSendCmdInDriveNumber] = static_cast<std::uint8_t>(disk);
  return ReceiveIdentify(device, input, platform::kSendCmdInSizeWithoutBuffer, output, text);
}

Status ReadSerialBySmartCommand(std::uint32_t disk, std::string& text) {
  platform::OwnedDevice device;
  std::vector<std::uint8_t> version;
  if (const Status status = OpenSmartDisk(disk, device, version)) return status;
  std::vector<std::uint8_t> input, output;
  if (!Allocate(output, platform::kSendCmdOutSize) || !Allocate(input, platform::kSendCmdInSize))
    return platform::kErrorNotEnoughMemory;
  input[platform::kSendCmdInCommand] = platform::kAtaIdentifyDevice;
  return ReceiveIdentify(device, input, platform::kSendCmdInSize, output, text);
}

Status ReadSerialByScsiMiniport(std::uint32_t disk, std::string& text) {
  platform::OwnedDevice device;
  if (const Status status =
          Open(DevicePath(kScsiPort, disk, u":"), platform::kGenericRead | platform::kGenericWrite, device))
    return status;
  std::vector<std::uint8_t> input, output;
  if (!Allocate(input, platform::kMiniportInputSize) || !Allocate(output, platform::kMiniportOutputSize))
    return platform::kErrorNotEnoughMemory;
  Status status = platform::kErrorSuccess;
  for (std::uint8_t target = 0; target < 2; ++target) {
    std::fill(input.begin(), input.end(), 0);
    std::fill(output.begin(), output.end(), 0);
    platform::portable::WriteLittleEndian32(input, platform::kSrbHeaderLength, platform::kSrbHeaderSize);
    std::copy(platform::kSrbSignatureText.begin(), platform::kSrbSignatureText.end(),
              input.begin() + platform::kSrbSignature);
    platform::portable::WriteLittleEndian32(input, platform::kSrbTimeout, platform::kSrbTimeoutSeconds);
    platform::portable::WriteLittleEndian32(input, platform::kSrbControlCode, platform::kIoctlScsiMiniportIdentify);
    platform::portable::WriteLittleEndian32(input, platform::kSrbLength, platform::kSendCmdOutSize);
    input[platform::kMiniportCommand] = platform::kAtaIdentifyDevice;
    input[platform::kMiniportDriveNumber] = target;
    std::uint32_t returned = 0;
    status = Request(device, platform::kIoctlScsiMiniport, &input, platform::kMiniportInputSize, output,
                     platform::kMiniportOutputSize, returned);
    if (status == platform::kErrorSuccess) break;
  }
  if (status != platform::kErrorSuccess) return status;
  ExtractAtaSerial(std::span<const std::uint8_t>(output).subspan(platform::kMiniportIdentify), text);
  return platform::kErrorSuccess;
}

}  // namespace vtx::fingerprint
