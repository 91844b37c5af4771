#include "platform/emulated/machine_disks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <string>
#include <system_error>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/identify_replies.h"
#include "platform/portable/storage_descriptor.h"

namespace vtx::platform::emulated {
namespace {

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
  if (portable::IsIdentifyRequest(through_miniport, control_code))
    return portable::AnswerIdentifyRequest({disk.identify ? &*disk.identify : nullptr, kErrorInvalidFunction},
                                           disk_number, through_miniport, control_code, input, input_size, output,
                                           output_size, returned);
  if (control_code != kIoctlStorageQueryProperty) return kErrorInvalidFunction;
  if (input_size < kPropertyQuerySize) return kErrorInvalidParameter;
  return AnswerFirstPart(disk.descriptor, output, output_size, returned);
}

}  // namespace vtx::platform::emulated
