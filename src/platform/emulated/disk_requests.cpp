#include "platform/emulated/disk_requests.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/emulated/device_answers.h"
#include "platform/portable/little_endian.h"

namespace vtx::platform::emulated {
namespace {

// GETVERSIONINPARAMS: version 1, revision 1.
constexpr std::uint32_t kSmartCapabilities = 0x7;  // IDENTIFY, IDENTIFY PACKET, SMART commands

constexpr Status kErrorGenFailure = 31;
constexpr Status kErrorDeviceNotConnected = 1167;

Status Identify(const format::Disk& disk, std::uint8_t command, std::uint8_t* output, std::uint32_t output_size,
                std::uint32_t& returned) {
  if (!disk.identify) return kErrorInvalidFunction;
  // An ATA disk aborts IDENTIFY PACKET DEVICE.
  if (command != kAtaIdentifyDevice) return kErrorGenFailure;
  if (output_size < kSendCmdOutSize) return kErrorInsufficientBuffer;
  std::memset(output, 0, kSendCmdOutHeaderSize);
  output[kSendCmdOutBufferSize] = static_cast<std::uint8_t>(kIdentifyBlockSize & 0xFF);
  output[kSendCmdOutBufferSize + 1] = static_cast<std::uint8_t>(kIdentifyBlockSize >> 8);
  std::copy(disk.identify->begin(), disk.identify->end(), output + kSendCmdOutHeaderSize);
  returned = kSendCmdOutSize;
  return kErrorSuccess;
}

}  // namespace

Status AnswerBytes(const std::vector<std::uint8_t>& reply, std::uint8_t* output, std::uint32_t output_size,
                   std::uint32_t& returned) {
  const std::size_t count = std::min<std::size_t>(reply.size(), output_size);
  if (count > 0) std::memcpy(output, reply.data(), count);
  returned = static_cast<std::uint32_t>(count);
  return count < reply.size() ? kErrorMoreData : kErrorSuccess;
}

Status AnswerFirstPart(const std::vector<std::uint8_t>& reply, std::uint8_t* output, std::uint32_t output_size,
                       std::uint32_t& returned) {
  AnswerBytes(reply, output, output_size, returned);
  return kErrorSuccess;
}

Status AnswerDiskRequest(const format::Disk& disk, std::uint32_t disk_number, bool through_miniport,
                         std::uint32_t control_code, const std::uint8_t* input, std::uint32_t input_size,
                         std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) {
  returned = 0;
  if (through_miniport) {
    if (control_code != kIoctlScsiMiniport) return kErrorInvalidFunction;
    if (input_size < kSrbHeaderSize + kSendCmdInSizeWithoutBuffer || output_size < kSrbHeaderSize)
      return kErrorInvalidParameter;
    if (std::memcmp(input + kSrbSignature, kSrbSignatureText.data(), kSrbSignatureText.size()) != 0 ||
        portable::ReadLittleEndian32(std::span<const std::uint8_t>(input, input_size), kSrbControlCode) !=
            kIoctlScsiMiniportIdentify)
      return kErrorInvalidFunction;
    if (input[kMiniportDriveNumber] != 0) return kErrorDeviceNotConnected;
    const Status status =
        Identify(disk, input[kMiniportCommand], output + kSrbHeaderSize, output_size - kSrbHeaderSize, returned);
    if (status != kErrorSuccess) return status;
    std::memcpy(output, input, kSrbHeaderSize);
    returned += kSrbHeaderSize;
    return kErrorSuccess;
  }
  switch (control_code) {
    case kIoctlStorageQueryProperty:
      if (input_size < kPropertyQuerySize) return kErrorInvalidParameter;
      return AnswerFirstPart(disk.descriptor, output, output_size, returned);
    case kSmartGetVersion: {
      if (AnswersInvalidFunction(DeviceKind::kDisk, disk.identify.has_value(), control_code))
        return kErrorInvalidFunction;
      std::vector<std::uint8_t> version(kGetVersionSize);
      version[kGetVersionVersion] = 1;
      version[kGetVersionRevision] = 1;
      version[kGetVersionDeviceMap] = static_cast<std::uint8_t>(1u << (disk_number % 4));
      portable::WriteLittleEndian32(version, kGetVersionCapabilities, kSmartCapabilities);
      if (output_size < kGetVersionSize) return kErrorInsufficientBuffer;
      return AnswerBytes(version, output, output_size, returned);
    }
    case kSmartRcvDriveData:
      if (input_size < kSendCmdInSizeWithoutBuffer) return kErrorInvalidParameter;
      return Identify(disk, input[kSendCmdInCommand], output, output_size, returned);
    default: return kErrorInvalidFunction;
  }
}

}  // namespace vtx::platform::emulated
