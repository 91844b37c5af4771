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

// STORAGE_PROPERTY_QUERY (StorageDeviceProperty, PropertyStandardQuery: all zero) and the
// STORAGE_DEVICE_DESCRIPTOR reply, whose serial number offset is the 32-bit field at 24.
constexpr std::uint32_t kPropertyQuerySize = 12;
constexpr std::uint32_t kDescriptorAreaSize = 4096;
constexpr std::size_t kDescriptorSerialOffset = 24;

// GETVERSIONINPARAMS, with the IDE device map at 3.
constexpr std::uint32_t kGetVersionSize = 24;
constexpr std::size_t kIdeDeviceMap = 3;

// SENDCMDINPARAMS: cBufferSize at 0, IDEREGS at 4 (features, sector count, sector number,
// cylinder low, cylinder high, drive/head, command, reserved), drive number at 12; 33 bytes, of
// which SMART_RCV_DRIVE_DATA is given 32 by the addressed reader.
constexpr std::uint32_t kSendCmdInSize = 33;
constexpr std::uint32_t kSendCmdInSizeSent = 32;
constexpr std::size_t kSendCmdBufferSize = 0;
constexpr std::size_t kSendCmdSectorCount = 5;
constexpr std::size_t kSendCmdDriveHead = 9;
constexpr std::size_t kSendCmdCommand = 10;
constexpr std::size_t kSendCmdDriveNumber = 12;
constexpr std::uint8_t kDriveHeadBase = 0xA0;
constexpr std::uint8_t kDriveHeadSlave = 0x10;
constexpr std::uint32_t kIdentifySize = 512;
constexpr std::uint32_t kMaximumAddressedDisk = 16;
constexpr std::uint32_t kFirstAtapiBit = 4;

// SENDCMDOUTPARAMS: a 16-byte header, then the IDENTIFY data.
constexpr std::uint32_t kSendCmdOutSize = 528;
constexpr std::size_t kSendCmdOutData = 16;

// SRB_IO_CONTROL: header length, signature "SCSIDISK", timeout, control code, return code, length.
constexpr std::uint32_t kSrbHeaderSize = 28;
constexpr std::size_t kSrbSignature = 4, kSrbTimeout = 12, kSrbControlCode = 16, kSrbLength = 24;
constexpr std::string_view kSrbSignatureText = "SCSIDISK";
constexpr std::uint32_t kSrbTimeoutSeconds = 5000;
constexpr std::uint32_t kMiniportInputSize = 60;
constexpr std::uint32_t kMiniportOutputSize = 556;
constexpr std::size_t kMiniportIdentify = kSrbHeaderSize + kSendCmdOutData;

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
  if (!Allocate(version, kGetVersionSize)) return platform::kErrorNotEnoughMemory;
  std::uint32_t returned = 0;
  return Request(device, platform::kSmartGetVersion, nullptr, 0, version, kGetVersionSize, returned);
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
          Request(device, platform::kSmartRcvDriveData, &input, sent, output, kSendCmdOutSize, returned))
    return status;
  ExtractAtaSerial(std::span<const std::uint8_t>(output).subspan(kSendCmdOutData), text);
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
  if (!Allocate(query, kPropertyQuerySize) || !Allocate(descriptor, kDescriptorAreaSize + 1))
    return platform::kErrorNotEnoughMemory;
  std::uint32_t returned = 0;
  if (const Status status = Request(device, platform::kIoctlStorageQueryProperty, &query, kPropertyQuerySize,
                                    descriptor, kDescriptorAreaSize, returned))
    return status;
  returned = std::min(returned, kDescriptorAreaSize);
  const std::uint32_t offset = returned >= kDescriptorSerialOffset + 4
                                   ? platform::portable::ReadLittleEndian32(descriptor, kDescriptorSerialOffset)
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
  const std::uint8_t map = version[kIdeDeviceMap];
  if (map == 0) return platform::kErrorNotFound;
  const std::uint32_t atapi_bit = kFirstAtapiBit + disk;
  const bool atapi = atapi_bit < 8 && (map >> atapi_bit & 1) != 0;
  std::vector<std::uint8_t> input, output;
  if (!Allocate(output, kSendCmdOutSize) || !Allocate(input, kSendCmdInSize)) return platform::kErrorNotEnoughMemory;
  platform::portable::WriteLittleEndian32(input, kSendCmdBufferSize, kIdentifySize);
  input[kSendCmdSectorCount] = 1;
  input[kSendCmdDriveHead] = static_cast<std::uint8_t>(kDriveHeadBase | ((disk & 1) != 0 ? kDriveHeadSlave : 0));
  input[kSendCmdCommand] = atapi ? platform::kAtaIdentifyPacketDevice : platform::kAtaIdentifyDevice;
  input[kSendCmdDriveNumber] = static_cast<std::uint8_t>(disk);
  return ReceiveIdentify(device, input, kSendCmdInSizeSent, output, text);
}

Status ReadSerialBySmartCommand(std::uint32_t disk, std::string& text) {
  platform::OwnedDevice device;
  std::vector<std::uint8_t> version;
  if (const Status status = OpenSmartDisk(disk, device, version)) return status;
  std::vector<std::uint8_t> input, output;
  if (!Allocate(output, kSendCmdOutSize) || !Allocate(input, kSendCmdInSize)) return platform::kErrorNotEnoughMemory;
  input[kSendCmdCommand] = platform::kAtaIdentifyDevice;
  return ReceiveIdentify(device, input, kSendCmdInSize, output, text);
}

Status ReadSerialByScsiMiniport(std::uint32_t disk, std::string& text) {
  platform::OwnedDevice device;
  if (const Status status =
          Open(DevicePath(kScsiPort, disk, u":"), platform::kGenericRead | platform::kGenericWrite, device))
    return status;
  std::vector<std::uint8_t> input, output;
  if (!Allocate(input, kMiniportInputSize) || !Allocate(output, kMiniportOutputSize))
    return platform::kErrorNotEnoughMemory;
  Status status = platform::kErrorSuccess;
  for (std::uint8_t target = 0; target < 2; ++target) {
    std::fill(input.begin(), input.end(), 0);
    std::fill(output.begin(), output.end(), 0);
    platform::portable::WriteLittleEndian32(input, 0, kSrbHeaderSize);
    std::copy(kSrbSignatureText.begin(), kSrbSignatureText.end(), input.begin() + kSrbSignature);
    platform::portable::WriteLittleEndian32(input, kSrbTimeout, kSrbTimeoutSeconds);
    platform::portable::WriteLittleEndian32(input, kSrbControlCode, platform::kIoctlScsiMiniportIdentify);
    platform::portable::WriteLittleEndian32(input, kSrbLength, kSendCmdOutSize);
    input[kSrbHeaderSize + kSendCmdCommand] = platform::kAtaIdentifyDevice;
    input[kSrbHeaderSize + kSendCmdDriveNumber] = target;
    std::uint32_t returned = 0;
    status = Request(device, platform::kIoctlScsiMiniport, &input, kMiniportInputSize, output, kMiniportOutputSize,
                     returned);
    if (status == platform::kErrorSuccess) break;
  }
  if (status != platform::kErrorSuccess) return status;
  ExtractAtaSerial(std::span<const std::uint8_t>(output).subspan(kMiniportIdentify), text);
  return platform::kErrorSuccess;
}

}  // namespace vtx::fingerprint
