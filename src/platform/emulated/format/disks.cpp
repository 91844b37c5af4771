#include "platform/emulated/format/disks.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/device_layouts.h"
#include "platform/portable/storage_descriptor.h"

namespace vtx::platform::emulated::format {
namespace {

constexpr char kIdentifyFileName[] = "identify.bin";
constexpr char kIdentifyTextFileName[] = "identify.txt";
constexpr char kSerialFileName[] = "serial.txt";
constexpr char kDescriptorFileName[] = "descriptor.bin";

// A hexadecimal IDENTIFY text is far smaller: 256 words and what hdparm prints around them.
constexpr std::uint64_t kMostIdentifyTextBytes = 64u << 10;

std::optional<IdentifyBlock> ReadIdentify(MachineFileReader& files, const std::filesystem::path& folder,
                                          std::vector<MachineWarning>& warnings) {
  const std::filesystem::path identify_file = folder / kIdentifyFileName;
  const std::filesystem::path identify_text_file = folder / kIdentifyTextFileName;
  const auto identify = files.Read(identify_file);
  const auto identify_text = files.Read(identify_text_file, kMostIdentifyTextBytes);
  if (identify && identify_text) throw MachineError(folder, 0, "a disk has identify.bin or identify.txt, not both");
  if (identify) {
    if (identify->size() != kIdentifyBlockSize)
      throw MachineError(identify_file, 0,
                         "an IDENTIFY block has 512 bytes, this one " + std::to_string(identify->size()));
    IdentifyBlock block{};
    std::copy(identify->begin(), identify->end(), block.begin());
    if (IdentifyBlockLooksByteSwapped(block))
      warnings.push_back({identify_file,
                          "the two bytes of every word look exchanged (the checksum signature 0xA5 of word 255 is "
                          "in its high byte): texts such as the serial number read swapped; convert hexadecimal "
                          "words low byte first, or put them in identify.txt as they are"});
    return block;
  }
  if (identify_text) {
    IdentifyTextError error;
    std::optional<IdentifyBlock> block = ParseIdentifyText(*identify_text, error);
    if (!block) throw MachineError(identify_text_file, error.line, error.reason);
    return block;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> ReadDescriptor(MachineFileReader& files, const std::filesystem::path& folder) {
  const std::filesystem::path serial_file = folder / kSerialFileName;
  const std::filesystem::path descriptor_file = folder / kDescriptorFileName;
  const auto serial = files.Read(serial_file);
  const auto descriptor = files.Read(descriptor_file);
  if (serial && descriptor) throw MachineError(folder, 0, "a disk has serial.txt or descriptor.bin, not both");
  if (descriptor) return *descriptor;
  std::vector<std::uint8_t> text = serial ? *serial : std::vector<std::uint8_t>();
  // The file's own line end is no part of the serial.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (std::find(text.begin(), text.end(), 0) != text.end())
    throw MachineError(serial_file, 0, "a serial text holds no zero byte (write descriptor.bin instead)");
  return portable::StorageDescriptorAround(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                           kBusTypeAta);
}

}  // namespace

std::vector<std::uint8_t> DescriptorWithoutSerial() { return portable::StorageDescriptorAround("", kBusTypeAta); }

Disks ReadDisks(MachineFileReader& files, std::vector<MachineWarning>& warnings) {
  Disks disks;
  const std::filesystem::path disks_folder = files.folder() / kDisksFolderName;
  std::error_code error;
  if (!std::filesystem::is_directory(disks_folder, error)) return disks;
  for (const auto& entry : std::filesystem::directory_iterator(disks_folder, error)) {
    const std::string name = entry.path().filename().string();
    std::uint32_t number = 0;
    const auto [end, parse_error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (!entry.is_directory() || parse_error != std::errc() || end != name.data() + name.size())
      throw MachineError(entry.path(), 0, "a disk is a folder named by its disk number");
    Disk& disk = disks[number];
    disk.identify = ReadIdentify(files, entry.path(), warnings);
    disk.descriptor = ReadDescriptor(files, entry.path());
  }
  if (error) throw MachineError(disks_folder, 0, "cannot be read: " + error.message());
  return disks;
}

FolderEntries WriteDisks(const Disks& disks) {
  FolderEntries entries;
  const std::vector<std::uint8_t> without_serial = DescriptorWithoutSerial();
  for (const auto& [number, disk] : disks) {
    const std::string folder = "disks/" + std::to_string(number);
    const bool descriptor = disk.descriptor != without_serial;
    if (!descriptor && !disk.identify) entries.push_back({folder, true, {}});
    if (descriptor) entries.push_back({folder + "/" + kDescriptorFileName, false, disk.descriptor});
    if (disk.identify)
      entries.push_back({folder + "/" + kIdentifyFileName, false,
                         std::vector<std::uint8_t>(disk.identify->begin(), disk.identify->end())});
  }
  return entries;
}

}  // namespace vtx::platform::emulated::format
