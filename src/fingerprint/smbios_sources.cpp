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
#include "platform/device_layouts.h"
#include "platform/files_port.h"
#include "platform/owned_hardware_handles.h"
#include "platform/portable/little_endian.h"

namespace vtx::fingerprint {
namespace {

using platform::Current;
using platform::kDriverEntryPoint, platform::kDriverProbeSize, platform::kDriverTableLength,
    platform::kDriverTableOffset, platform::kDriverTotalSize;
using platform::kRsmbHeaderSize, platform::kRsmbLength, platform::kRsmbMajor, platform::kRsmbMinor;
using platform::Status;
using platform::portable::BytesAreText;
using platform::portable::ReadLittleEndian16;
using platform::portable::ReadLittleEndian32;

constexpr std::uint8_t kMinimumMajor = 2;

// Room past the size the driver's probe gave, for a table that grows between the two requests.
constexpr std::size_t kDriverReplySlack = 1024;
constexpr std::size_t kDriverMajor = platform::kDriverEntryPoint + platform::kEntryPoint2Major;
constexpr std::size_t kDriverMinor = platform::kDriverEntryPoint + platform::kEntryPoint2Minor;

constexpr std::size_t kEntryLengths[] = {platform::kEntryPoint2ShortSize, platform::kEntryPoint2Size};
constexpr std::uint64_t kPageSize = platform::kPhysicalMemoryPageSize;

}  // namespace

Status ParseRsmbAnswer(std::span<const std::uint8_t> answer, RawSmbiosTable& table) {
  if (answer.size() < kRsmbHeaderSize) return platform::kErrorInvalidData;
  const std::uint32_t length = ReadLittleEndian32(answer, kRsmbLength);
  if (length > answer.size() - kRsmbHeaderSize) return platform::kErrorInvalidData;
  if (answer[kRsmbMajor] < kMinimumMajor) return platform::kErrorNotEnoughQuota;
  table = CopySmbiosTable(answer.subspan(kRsmbHeaderSize, length), answer[kRsmbMajor], answer[kRsmbMinor]);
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
  while (at < window.size() && !BytesAreText(window, at, platform::kEntryPoint2Anchor)) at += platform::kEntryPointStep;
  if (at >= window.size()) return platform::kErrorFileNotFound;
  if (window.size() - at < platform::kEntryPoint2ShortSize) return platform::kErrorInvalidData;
  const auto point = window.subspan(at);
  const std::uint8_t length = point[platform::kEntryPoint2Length];
  if (std::find(std::begin(kEntryLengths), std::end(kEntryLengths), length) == std::end(kEntryLengths) ||
      point.size() < length)
    return platform::kErrorInvalidData;
  const std::uint16_t table_length = ReadLittleEndian16(point, platform::kEntryPoint2TableLength);
  if (table_length == 0 ||
      !BytesAreText(point, platform::kEntryPoint2IntermediateAt, platform::kEntryPoint2Intermediate) ||
      point[platform::kEntryPoint2Major] < kMinimumMajor)
    return platform::kErrorInvalidData;
  entry = PhysicalEntryPoint{at,
                             length,
                             ReadLittleEndian32(point, platform::kEntryPoint2TableAddress),
                             table_length,
                             point[platform::kEntryPoint2Major],
                             point[platform::kEntryPoint2Minor]};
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
  if (fetched >= kRsmbHeaderSize)
    t = RsmbHeaderTrace{true,
                        fetched,
                        answer[platform::kRsmbCallingMethod],
                        answer[kRsmbMajor],
                        answer[kRsmbMinor],
                        answer[platform::kRsmbRevision],
                        ReadLittleEndian32(answer, kRsmbLength)};
  return ParseRsmbAnswer(std::span<const std::uint8_t>(answer).first(fetched), table);
}

Status ReadPhysicalMemorySource(RawSmbiosTable& table, PhysicalMemoryTrace* trace) {
  PhysicalMemoryTrace local;
  PhysicalMemoryTrace& t = trace != nullptr ? *trace : local;
  platform::FirmwarePort& firmware = *Current().firmware;
  platform::SectionHandle handle = nullptr;
  platform::NtStatus result = 0;
  if (const Status status = firmware.NtOpenSection(platform::kPhysicalMemorySection.data(), platform::kSectionMapRead,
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
    if (const Status status =
            firmware.MapViewOfSection(section.get(), platform::kBiosWindow, platform::kBiosWindowSize, mapped))
      return status;
    const platform::OwnedSectionView view(mapped);
    std::vector<std::uint8_t> window;
    if (!Allocate(window, platform::kBiosWindowSize)) return platform::kErrorNotEnoughMemory;
    if (const Status status = firmware.ReadView(view.get(), 0, window.data(), platform::kBiosWindowSize)) return status;
    if (const Status status = FindPhysicalEntryPoint(window, entry)) return status;
  }
  t.entry_found = true;
  t.entry_address = platform::kBiosWindow + entry.offset;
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
