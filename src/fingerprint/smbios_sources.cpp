#include "fingerprint/smbios_sources.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "fingerprint/identity_driver_names.h"
#include "fingerprint/reader_buffer.h"
#include "platform/backends.h"
#include "platform/device_control_codes.h"
#include "platform/files_port.h"
#include "platform/owned_hardware_handles.h"
#include "platform/portable/little_endian.h"

namespace vtx::fingerprint {
namespace {

using platform::Current;
using platform::Status;
using platform::portable::BytesAreText;
using platform::portable::ReadLittleEndian16;
using platform::portable::ReadLittleEndian32;

constexpr std::uint8_t kMinimumMajor = 2;

// The 'RSMB' answer (RawSMBIOSData).
constexpr std::size_t kRsmbMajor = 1, kRsmbMinor = 2, kRsmbLength = 4, kRsmbTable = 8;

// The identity driver's reply.
constexpr std::uint32_t kDriverProbeSize = 12;
constexpr std::size_t kDriverTotalSize = 0, kDriverTableOffset = 4, kDriverTableLength = 8, kDriverEntryPoint = 12;
constexpr std::size_t kDriverMajor = kDriverEntryPoint + 6, kDriverMinor = kDriverEntryPoint + 7;
constexpr std::size_t kDriverReplySlack = 1024;

// Physical memory, Windows XP only.
constexpr char16_t kPhysicalMemory[] = u"\\Device\\PhysicalMemory";
constexpr std::uint64_t kBiosWindow = 0xF0000;
constexpr std::uint32_t kBiosWindowSize = 0x10000;
constexpr std::uint32_t kAnchorStep = 16;
constexpr std::uint64_t kPageSize = 4096;
// The SMBIOS 2.x entry point.
constexpr std::string_view kAnchor = "_SM_";
constexpr std::string_view kIntermediateAnchor = "_DMI";
constexpr std::size_t kEntryLength = 5, kEntryMajor = 6, kEntryMinor = 7, kEntryIntermediate = 16,
                      kEntryIntermediateEnd = 20, kEntryTableLength = 22, kEntryTableAddress = 24;
constexpr std::size_t kEntryPointSize = 0x1F;
constexpr std::uint8_t kEntryLengths[] = {0x1E, 0x1F};

}  // namespace

Status ParseRsmbAnswer(std::span<const std::uint8_t> answer, RawSmbiosTable& table) {
  if (answer.size() < kRsmbTable) return platform::kErrorInvalidData;
  const std::uint32_t length = ReadLittleEndian32(answer, kRsmbLength);
  if (length > answer.size() - kRsmbTable) return platform::kErrorInvalidData;
  if (answer[kRsmbMajor] < kMinimumMajor) return platform::kErrorNotEnoughQuota;
  table = CopySmbiosTable(answer.subspan(kRsmbTable, length), answer[kRsmbMajor], answer[kRsmbMinor]);
  return platform::kErrorSuccess;
}

Status ParseIdentityDriverReply(std::span<const std::uint8_t> reply, RawSmbiosTable& table) {
  // A reply too short to hold the version reads zeros there, as the zeroed buffer would.
  const std::uint8_t major = reply.size() > kDriverMajor ? reply[kDriverMajor] : 0;
  const std::uint8_t minor = reply.size() > kDriverMinor ? reply[kDriverMinor] : 0;
  if (major < kMinimumMajor) return platform::kErrorNotEnoughQuota;
  // The reply's own offset and length are not to be trusted: the table must lie inside it.
  const std::uint64_t start =
      kDriverEntryPoint + static_cast<std::uint64_t>(ReadLittleEndian32(reply, kDriverTableOffset));
  const std::uint64_t length = ReadLittleEndian32(reply, kDriverTableLength);
  if (start > reply.size() || length > reply.size() - start) return platform::kErrorInvalidData;
  table =
      CopySmbiosTable(reply.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), major, minor);
  return platform::kErrorSuccess;
}

Status FindPhysicalEntryPoint(std::span<const std::uint8_t> window, PhysicalEntryPoint& entry) {
  std::size_t at = 0;
  while (at < window.size() && !BytesAreText(window, at, kAnchor)) at += kAnchorStep;
  if (at >= window.size()) return platform::kErrorFileNotFound;
  if (window.size() - at < kEntryPointSize - 1) return platform::kErrorInvalidData;
  const auto point = window.subspan(at);
  const std::uint8_t length = point[kEntryLength];
  if (std::find(std::begin(kEntryLengths), std::end(kEntryLengths), length) == std::end(kEntryLengths) ||
      point.size() < length)
    return platform::kErrorInvalidData;
  const std::uint16_t table_length = ReadLittleEndian16(point, kEntryTableLength);
  if (table_length == 0 || !BytesAreText(point, kEntryIntermediate, kIntermediateAnchor) ||
      point[kEntryIntermediateEnd] != '_' || point[kEntryMajor] < kMinimumMajor)
    return platform::kErrorInvalidData;
  entry = PhysicalEntryPoint{
      at, length, ReadLittleEndian32(point, kEntryTableAddress), table_length, point[kEntryMajor], point[kEntryMinor]};
  return platform::kErrorSuccess;
}

Status ReadFirmwareTableSource(RawSmbiosTable& table, RsmbHeaderTrace* trace) {
  RsmbHeaderTrace local;
  RsmbHeaderTrace& t = trace != nullptr ? *trace : local;
  platform::FirmwarePort& firmware = *Current().firmware;
  std::uint32_t size = 0;
  if (const Status status = firmware.GetSystemFirmwareTable(platform::kFirmwareProviderRsmb, 0, nullptr, 0, size);
      size == 0)
    return status != platform::kErrorSuccess ? status : platform::kErrorNotFound;
  std::vector<std::uint8_t> answer;
  if (!Allocate(answer, static_cast<std::size_t>(size) + kSmbiosTablePadding)) return platform::kErrorNotEnoughMemory;
  std::uint32_t fetched = 0;
  const Status status =
      firmware.GetSystemFirmwareTable(platform::kFirmwareProviderRsmb, 0, answer.data(), size, fetched);
  if (fetched == 0) return status != platform::kErrorSuccess ? status : platform::kErrorNotFound;
  // A table that grew between the two calls was not written.
  if (fetched > size) return platform::kErrorInsufficientBuffer;
  if (fetched >= kRsmbTable)
    t = RsmbHeaderTrace{true,
                        fetched,
                        answer[0],
                        answer[kRsmbMajor],
                        answer[kRsmbMinor],
                        answer[3],
                        ReadLittleEndian32(answer, kRsmbLength)};
  return ParseRsmbAnswer(std::span<const std::uint8_t>(answer).first(fetched), table);
}

Status ReadPhysicalMemorySource(RawSmbiosTable& table, PhysicalMemoryTrace* trace) {
  PhysicalMemoryTrace local;
  PhysicalMemoryTrace& t = trace != nullptr ? *trace : local;
  platform::FirmwarePort& firmware = *Current().firmware;
  platform::SectionHandle handle = nullptr;
  platform::NtStatus result = 0;
  if (const Status status = firmware.NtOpenSection(kPhysicalMemory, platform::kSectionMapRead,
                                                   platform::kObjCaseInsensitive, handle, result))
    return status;
  t.opened = true;
  t.open_status = result;
  // Every failed open counts as a denied one, a missing section included.
  if (result < 0) return platform::kErrorAccessDenied;
  const platform::OwnedSection section(handle);

  PhysicalEntryPoint entry;
  {
    platform::SectionView mapped = nullptr;
    if (const Status status = firmware.MapViewOfSection(section.get(), kBiosWindow, kBiosWindowSize, mapped))
      return status;
    const platform::OwnedSectionView view(mapped);
    std::vector<std::uint8_t> window;
    if (!Allocate(window, kBiosWindowSize)) return platform::kErrorNotEnoughMemory;
    if (const Status status = firmware.ReadView(view.get(), 0, window.data(), kBiosWindowSize)) return status;
    if (const Status status = FindPhysicalEntryPoint(window, entry)) return status;
  }
  t.entry_found = true;
  t.entry_address = kBiosWindow + entry.offset;
  t.entry_length = entry.length;
  t.table_address = entry.table_address;
  t.table_length = entry.table_length;

  const std::uint64_t page = entry.table_address / kPageSize * kPageSize;
  const auto within = static_cast<std::uint32_t>(entry.table_address - page);
  const std::uint64_t span =
      (static_cast<std::uint64_t>(entry.table_length) + within + kPageSize - 1) / kPageSize * kPageSize;
  t.mapped_address = page;
  t.mapped_size = static_cast<std::uint32_t>(span);
  platform::SectionView mapped = nullptr;
  if (const Status status = firmware.MapViewOfSection(section.get(), page, static_cast<std::uint32_t>(span), mapped))
    return status;
  const platform::OwnedSectionView view(mapped);
  std::vector<std::uint8_t> copy;
  if (!Allocate(copy, entry.table_length)) return platform::kErrorNotEnoughMemory;
  if (const Status status = firmware.ReadView(view.get(), within, copy.data(), entry.table_length)) return status;
  table = CopySmbiosTable(copy, entry.major, entry.minor);
  return platform::kErrorSuccess;
}

Status ReadIdentityDriverSource(RawSmbiosTable& table, DriverReplyTrace* trace) {
  DriverReplyTrace local;
  DriverReplyTrace& t = trace != nullptr ? *trace : local;
  const platform::Backends& ports = Current();
  platform::ServiceHandle handle = nullptr;
  if (const Status status = ports.services->OpenSCManagerW(platform::kScManagerConnect, handle)) return status;
  const platform::OwnedService manager(handle);
  handle = nullptr;
  if (const Status status =
          ports.services->OpenServiceW(manager.get(), kIdentityDriverService, platform::kServiceStart, handle))
    return status;
  const platform::OwnedService service(handle);
  // It may run already; the device answers either way or not at all.
  static_cast<void>(ports.services->StartServiceW(service.get()));

  platform::DeviceHandle opened = nullptr;
  if (const Status status = ports.devices->CreateFileW(kIdentityDriverDevice, platform::kGenericRead,
                                                       platform::kFileShareRead | platform::kFileShareWrite,
                                                       platform::kOpenExisting, 0, opened))
    return status;
  const platform::OwnedDevice device(opened);

  std::vector<std::uint8_t> header(kDriverProbeSize, 0);
  std::uint32_t returned = 0;
  const Status probe = ports.devices->DeviceIoControl(device.get(), platform::kIoctlIdentityDriverSmbios, nullptr, 0,
                                                      header.data(), kDriverProbeSize, returned);
  t.probed = true;
  t.probe_status = probe;
  t.probe_returned = returned;
  if (probe == platform::kErrorSuccess) return platform::kErrorInvalidBlock;
  if (probe != platform::kErrorMoreData || returned != kDriverProbeSize) return platform::kErrorBadLength;

  const std::uint32_t size = ReadLittleEndian32(header, kDriverTotalSize);
  t.reply_size = size;
  const std::uint64_t wanted = static_cast<std::uint64_t>(size) + kDriverReplySlack;
  std::vector<std::uint8_t> reply;
  if (wanted > std::numeric_limits<std::uint32_t>::max() || !Allocate(reply, static_cast<std::size_t>(wanted)))
    return platform::kErrorNotEnoughMemory;
  returned = 0;
  if (const Status status = ports.devices->DeviceIoControl(device.get(), platform::kIoctlIdentityDriverSmbios, nullptr,
                                                           0, reply.data(), size, returned))
    return status;
  if (returned != size) return platform::kErrorBadLength;
  const std::span<const std::uint8_t> whole(reply);
  t.replied = true;
  t.table_offset = ReadLittleEndian32(whole, kDriverTableOffset);
  t.table_length = ReadLittleEndian32(whole, kDriverTableLength);
  t.major = whole[kDriverMajor];
  t.minor = whole[kDriverMinor];
  return ParseIdentityDriverReply(std::span<const std::uint8_t>(reply).first(size), table);
}

}  // namespace vtx::fingerprint
