#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device_layouts.h"
#include "folder_entries.h"
#include "platform/emulated/format/firmware.h"
#include "platform/emulated/format/identity_driver.h"

namespace vtx::test {

using Bytes = std::vector<std::uint8_t>;

// Copied by hand: GCC 12 warns falsely of an overflow when it inlines the range constructor
// on an empty literal.
inline Bytes BytesOf(std::string_view text) {
  Bytes bytes(text.size());
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

// One SMBIOS structure: its formatted area of `length` bytes (type, length and a handle first),
// with fields set at their offsets, and its strings.
class SmbiosStructure {
 public:
  SmbiosStructure(std::uint8_t type, std::uint8_t length) : area_(length, 0) {
    area_[0] = type;
    area_[1] = length;
  }
  SmbiosStructure& Byte(std::size_t offset, std::uint8_t value) {
    area_.at(offset) = value;
    return *this;
  }
  SmbiosStructure& Put(std::size_t offset, const Bytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) area_.at(offset + i) = bytes[i];
    return *this;
  }
  // Adds a string and points the field at `offset` to it.
  SmbiosStructure& String(std::size_t offset, std::string_view text) {
    strings_.emplace_back(text);
    return Byte(offset, static_cast<std::uint8_t>(strings_.size()));
  }
  void AppendTo(Bytes& table, std::uint16_t handle) const {
    Bytes area = area_;
    area[2] = static_cast<std::uint8_t>(handle);
    area[3] = static_cast<std::uint8_t>(handle >> 8);
    table.insert(table.end(), area.begin(), area.end());
    for (const std::string& text : strings_) {
      table.insert(table.end(), text.begin(), text.end());
      table.push_back(0);
    }
    if (strings_.empty()) table.push_back(0);
    table.push_back(0);
  }

 private:
  Bytes area_;
  std::vector<std::string> strings_;
};

// The structures in order, then the end-of-table structure.
inline Bytes SmbiosTable(std::initializer_list<SmbiosStructure> structures) {
  Bytes table;
  std::uint16_t handle = 0;
  for (const SmbiosStructure& structure : structures) structure.AppendTo(table, handle++);
  SmbiosStructure(127, 4).AppendTo(table, handle);
  return table;
}

// GetSystemFirmwareTable('RSMB')'s answer around a table.
inline Bytes RsmbAnswer(std::uint8_t major, std::uint8_t minor, const Bytes& table) {
  Bytes answer = {0, major, minor, 0};
  const auto length = static_cast<std::uint32_t>(table.size());
  for (int i = 0; i < 4; ++i) answer.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  answer.insert(answer.end(), table.begin(), table.end());
  return answer;
}

// A 512-byte IDENTIFY block whose serial field (words 10 to 19) holds `field` as a disk stores
// it: padded with blanks to 20 characters, the two bytes of each word exchanged.
inline Bytes IdentifyBlock(std::string_view field) {
  Bytes block(512, 0);
  std::string padded(field);
  padded.resize(20, ' ');
  for (std::size_t i = 0; i < 20; i += 2) {
    block[20 + i] = static_cast<std::uint8_t>(padded[i + 1]);
    block[20 + i + 1] = static_cast<std::uint8_t>(padded[i]);
  }
  return block;
}

inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& file, std::string_view text) { WriteBytes(file, BytesOf(text)); }

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// An SMBIOS 2.`minor` entry point of length `length` (its fields as the Windows XP reader and the
// identity driver give them), pointing at a table of `table_length` bytes at `table_at`.
inline Bytes SmbiosEntryPoint2(std::uint8_t length, std::uint8_t minor, std::size_t table_length,
                               std::uint32_t table_at) {
  Bytes entry(platform::kEntryPoint2Size, 0);
  std::copy(platform::kEntryPoint2Anchor.begin(), platform::kEntryPoint2Anchor.end(), entry.begin());
  entry[platform::kEntryPoint2Length] = length;
  entry[platform::kEntryPoint2Major] = 2;
  entry[platform::kEntryPoint2Minor] = minor;
  std::copy(platform::kEntryPoint2Intermediate.begin(), platform::kEntryPoint2Intermediate.end(),
            entry.begin() + platform::kEntryPoint2IntermediateAt);
  entry[platform::kEntryPoint2TableLength] = static_cast<std::uint8_t>(table_length);
  entry[platform::kEntryPoint2TableLength + 1] = static_cast<std::uint8_t>(table_length >> 8);
  Put32(entry, platform::kEntryPoint2TableAddress, table_at);
  return entry;
}

// Windows XP's physical memory from address 0 up to a little past the BIOS area: an SMBIOS 2.4
// entry point at `entry_at`, of entry point length `length`, giving the table at `table_at`
// (left out when it lies beyond the image).
inline Bytes PhysicalMemory(std::uint32_t entry_at, std::uint32_t table_at, const Bytes& table,
                            std::uint8_t length = 0x1F) {
  constexpr std::size_t kImageSize = 0x100020;
  platform::emulated::format::PhysicalMemoryPieces pieces{
      {entry_at, SmbiosEntryPoint2(length, 4, table.size(), table_at)}};
  if (table_at + table.size() <= kImageSize) pieces[table_at] = table;
  return platform::emulated::format::PhysicalMemoryImage(pieces, kImageSize);
}

// The physical memory of the Windows XP machines most tests use: the entry point at 0xF0A30, the
// table at 0xF1234.
inline Bytes XpPhysicalMemory(const Bytes& table) { return PhysicalMemory(0xF0A30, 0xF1234, table); }

// The identity driver's reply around `table`: an SMBIOS `major`.7 entry point after the 12-byte
// head, then the table.
inline Bytes DriverReply(std::uint8_t major, const Bytes& table) {
  constexpr std::uint32_t kTableOffset = platform::kEntryPoint2Size;
  Bytes reply(platform::kDriverEntryPoint + kTableOffset + table.size(), 0);
  Put32(reply, platform::kDriverTotalSize, static_cast<std::uint32_t>(reply.size()));
  Put32(reply, platform::kDriverTableOffset, kTableOffset);
  Put32(reply, platform::kDriverTableLength, static_cast<std::uint32_t>(table.size()));
  std::copy(platform::kEntryPoint2Anchor.begin(), platform::kEntryPoint2Anchor.end(),
            reply.begin() + platform::kDriverEntryPoint);
  reply[platform::kDriverEntryPoint + platform::kEntryPoint2Major] = major;
  reply[platform::kDriverEntryPoint + platform::kEntryPoint2Minor] = 7;
  std::copy(table.begin(), table.end(), reply.begin() + platform::kDriverEntryPoint + kTableOffset);
  return reply;
}

// The firmware and the identity driver of a machine folder, put there as the machine format's
// writers write them.
inline void PutFirmware(const std::filesystem::path& machine, const platform::emulated::format::Firmware& firmware) {
  WriteFolderEntries(machine, platform::emulated::format::WriteFirmware(firmware));
}
inline void PutPhysicalMemory(const std::filesystem::path& machine, const Bytes& image) {
  PutFirmware(machine, {std::nullopt, image});
}
inline void PutIdentityDriver(const std::filesystem::path& machine,
                              const platform::emulated::format::IdentityDriver& driver) {
  WriteFolderEntries(machine, platform::emulated::format::WriteIdentityDriver(driver));
}

// An installed identity driver that gives `reply`, its service starting with `start_result` and
// its probe answering as `probe` says (a non-zero error with kError).
inline platform::emulated::format::IdentityDriver InstalledDriver(
    const Bytes& reply, platform::Status start_result = platform::kErrorSuccess,
    platform::emulated::format::IdentityDriver::Probe probe =
        platform::emulated::format::IdentityDriver::Probe::kMoreData,
    platform::Status probe_error = platform::kErrorSuccess) {
  return {true, start_result, probe, probe_error, reply};
}

inline const Bytes kUuid = {0x4C, 0x4C, 0x45, 0x44, 0x00, 0x4A, 0x10, 0x80,
                            0x80, 0x35, 0xB4, 0xC0, 0x4F, 0x37, 0x4B, 0x32};
inline const Bytes kProcessorId = {0xA9, 0x06, 0x03, 0x00, 0xFF, 0xFB, 0xEB, 0xBF};

// A table with one structure of every type the fingerprint reads, two memory devices among them.
inline Bytes FullTable() {
  return test::SmbiosTable({
      SmbiosStructure(0, 0x18).String(4, "Firmware Vendor"),
      SmbiosStructure(1, 0x1B).String(4, "Maker").String(7, "SYS-1234").Put(8, kUuid),
      SmbiosStructure(2, 0x0F).String(7, "BB-5678").String(8, "BB-TAG"),
      SmbiosStructure(3, 0x15).String(7, "CH-9012").String(8, "CH-TAG"),
      SmbiosStructure(4, 0x2A).Put(8, kProcessorId).String(0x20, "CPU-SN").String(0x21, "CPU-TAG"),
      SmbiosStructure(17, 0x28).String(0x18, "MS1").String(0x19, "MA1").String(0x1A, "AB"),
      SmbiosStructure(17, 0x28).String(0x1A, "CD").String(0x18, "MS2").String(0x19, "MA2"),
      SmbiosStructure(22, 0x1A).String(7, "BAT-1"),
      SmbiosStructure(39, 0x16).String(0x08, "PSU-SN").String(0x09, "PSU-TAG").String(0x0A, "PSU-MODEL"),
  });
}

}  // namespace vtx::test
