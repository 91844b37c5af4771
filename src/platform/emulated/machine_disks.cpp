#include "platform/emulated/machine_disks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <system_error>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/emulated/device_answers.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/little_endian.h"
#include "platform/portable/storage_descriptor.h"

namespace vtx::platform::emulated {
namespace {

// GETVERSIONINPARAMS: version 1, revision 1.
constexpr std::uint32_t kSmartCapabilities = 0x7;  // IDENTIFY, IDENTIFY PACKET, SMART commands

constexpr Status kErrorGenFailure = 31;
constexpr Status kErrorDeviceNotConnected = 1167;

// A hexadecimal IDENTIFY text is far smaller: 256 words and what hdparm prints around them.
constexpr std::uint64_t kMostIdentifyTextBytes = 64u << 10;

MachineDisk LoadDisk(MachineFileReader& files, const std::filesystem::path& folder,
                     std::vector<MachineWarning>& warnings) {
  MachineDisk disk;
  const std::filesystem::path identify_file = folder / "identify.bin";
  const std::filesystem::path identify_text_file = folder / "identify.txt";
  const auto identify = files.Read(identify_file);
  const auto identify_text = files.Read(identify_text_file, kMostIdentifyTextBytes);
  if (identify && identify_text) throw MachineError(folder, 0, "a disk has identify.bin or identify.txt, not both");
  if (identify) {
    if (identify->size() != kIdentifyBlockSize)
      throw MachineError(identify_file, 0,
                         "an IDENTIFY block has 512 bytes, this one " + std::to_string(identify->size()));
    disk.identify.emplace();
    std::copy(identify->begin(), identify->end(), disk.identify->begin());
    if (IdentifyBlockLooksByteSwapped(*disk.identify))
      warnings.push_back({identify_file,
                          "the two bytes of every word look exchanged (the checksum signature 0xA5 of word 255 is "
                          "in its high byte): texts such as the serial number read swapped; convert hexadecimal "
                          "words low byte first, or put them in identify.txt as they are"});
  }
  if (identify_text) {
    IdentifyTextError error;
    disk.identify = ParseIdentifyText(*identify_text, error);
    if (!disk.identify) throw MachineError(identify_text_file, error.line, error.reason);
  }
  const std::filesystem::path serial_file = folder / "serial.txt";
  const std::filesystem::path descriptor_file = folder / "descriptor.bin";
  const auto serial = files.Read(serial_file);
  const auto descriptor = files.Read(descriptor_file);
  if (serial && descriptor) throw MachineError(folder, 0, "a disk has serial.txt or descriptor.bin, not both");
  if (descriptor) {
    disk.descriptor = *descriptor;
  } else {
    std::vector<std::uint8_t> text = serial ? *serial : std::vector<std::uint8_t>();
    // The file's own line end is no part of the serial.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (std::find(text.begin(), text.end(), 0) != text.end())
      throw MachineError(serial_file, 0, "a serial text holds no zero byte (write descriptor.bin instead)");
    disk.descriptor = portable::StorageDescriptorAround(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), kBusTypeAta);
  }
  return disk;
}

Status Identify(const MachineDisk& disk, std::uint8_t command, std::uint8_t* output, std::uint32_t output_size,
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

std::map<std::uint32_t, MachineDisk> LoadMachineDisks(MachineFileReader& files, std::vector<MachineWarning>& warnings) {
  std::map<std::uint32_t, MachineDisk> disks;
  const std::filesystem::path disks_folder = files.folder() / kDisksFolderName;
  std::error_code error;
  if (!std::filesystem::is_directory(disks_folder, error)) return disks;
  for (const auto& entry : std::filesystem::directory_iterator(disks_folder, error)) {
    const std::string name = entry.path().filename().string();
    std::uint32_t number = 0;
    const auto [end, parse_error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (!entry.is_directory() || parse_error != std::errc() || end != name.data() + name.size())
      throw MachineError(entry.path(), 0, "a disk is a folder named by its disk number");
    disks[number] = LoadDisk(files, entry.path(), warnings);
  }
  if (error) throw MachineError(disks_folder, 0, "cannot be read: " + error.message());
  return disks;
}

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

Status AnswerDiskRequest(const MachineDisk& disk, std::uint32_t disk_number, bool through_miniport,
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
