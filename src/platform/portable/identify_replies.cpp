#include "platform/portable/identify_replies.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/device_control_codes.h"
#include "platform/portable/little_endian.h"

namespace vtx::platform::portable {
namespace {

// GETVERSIONINPARAMS: version 1, revision 1, and what the driver can send.
constexpr std::uint32_t kSmartCapabilities = 0x7;  // IDENTIFY, IDENTIFY PACKET, SMART commands

// SENDCMDOUTPARAMS around the block for `command`, into `output`.
Status Identify(const AtaIdentify& identify, std::uint8_t command, std::uint8_t* output, std::uint32_t output_size,
                std::uint32_t& returned) {
  if (identify.block == nullptr) return identify.failure;
  // An ATA disk aborts IDENTIFY PACKET DEVICE.
  if (command != kAtaIdentifyDevice) return kErrorGenFailure;
  if (output_size < kSendCmdOutSize) return kErrorInsufficientBuffer;
  std::memset(output, 0, kSendCmdOutHeaderSize);
  output[kSendCmdOutBufferSize] = static_cast<std::uint8_t>(kIdentifyBlockSize & 0xFF);
  output[kSendCmdOutBufferSize + 1] = static_cast<std::uint8_t>(kIdentifyBlockSize >> 8);
  std::copy(identify.block->begin(), identify.block->end(), output + kSendCmdOutHeaderSize);
  returned = kSendCmdOutSize;
  return kErrorSuccess;
}

Status MiniportIdentify(const AtaIdentify& identify, std::uint32_t control_code, const std::uint8_t* input,
                        std::uint32_t input_size, std::uint8_t* output, std::uint32_t output_size,
                        std::uint32_t& returned) {
  if (control_code != kIoctlScsiMiniport) return kErrorInvalidFunction;
  if (input_size < kSrbHeaderSize + kSendCmdInSizeWithoutBuffer || output_size < kSrbHeaderSize)
    return kErrorInvalidParameter;
  if (std::memcmp(input + kSrbSignature, kSrbSignatureText.data(), kSrbSignatureText.size()) != 0 ||
      ReadLittleEndian32(std::span<const std::uint8_t>(input, input_size), kSrbControlCode) !=
          kIoctlScsiMiniportIdentify)
    return kErrorInvalidFunction;
  if (input[kMiniportDriveNumber] != 0) return kErrorDeviceNotConnected;
  const Status status =
      Identify(identify, input[kMiniportCommand], output + kSrbHeaderSize, output_size - kSrbHeaderSize, returned);
  if (status != kErrorSuccess) return status;
  std::memcpy(output, input, kSrbHeaderSize);
  returned += kSrbHeaderSize;
  return kErrorSuccess;
}

}  // namespace

bool IsIdentifyRequest(bool through_miniport, std::uint32_t control_code) {
  return through_miniport || control_code == kSmartGetVersion || control_code == kSmartRcvDriveData;
}

Status AnswerIdentifyRequest(const AtaIdentify& identify, std::uint32_t disk_number, bool through_miniport,
                             std::uint32_t control_code, const std::uint8_t* input, std::uint32_t input_size,
                             std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) {
  returned = 0;
  if (through_miniport)
    return MiniportIdentify(identify, control_code, input, input_size, output, output_size, returned);
  // A disk that takes no ATA command has no SMART version either.
  const bool speaks_ata = identify.block != nullptr || identify.failure != kErrorInvalidFunction;
  switch (control_code) {
    case kSmartGetVersion:
      if (!speaks_ata) return kErrorInvalidFunction;
      if (output_size < kGetVersionSize) return kErrorInsufficientBuffer;
      std::memset(output, 0, kGetVersionSize);
      output[kGetVersionVersion] = 1;
      output[kGetVersionRevision] = 1;
      output[kGetVersionDeviceMap] = static_cast<std::uint8_t>(1u << (disk_number % 4));
      WriteLittleEndian32(std::span<std::uint8_t>(output, kGetVersionSize), kGetVersionCapabilities,
                          kSmartCapabilities);
      returned = kGetVersionSize;
      return kErrorSuccess;
    case kSmartRcvDriveData:
      if (input_size < kSendCmdInSizeWithoutBuffer) return kErrorInvalidParameter;
      return Identify(identify, input[kSendCmdInCommand], output, output_size, returned);
    default: return kErrorInvalidFunction;
  }
}

}  // namespace vtx::platform::portable
