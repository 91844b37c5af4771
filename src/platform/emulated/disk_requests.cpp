#include "platform/emulated/disk_requests.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/portable/identify_replies.h"

namespace vtx::platform::emulated {
namespace {

// The requests that carry IDENTIFY are answered as a storage driver answers them, by the code the
// Linux port answers them with from the disk's own block.
Status AnswerByIdentify(const format::Disk& disk, std::uint32_t disk_number, bool through_miniport,
                        std::uint32_t control_code, std::span<const std::uint8_t> input, std::uint8_t* output,
                        std::uint32_t output_size, std::uint32_t& returned) {
  return portable::AnswerIdentifyRequest({disk.identify ? &*disk.identify : nullptr, kErrorInvalidFunction},
                                         disk_number, through_miniport, control_code, input.data(),
                                         static_cast<std::uint32_t>(input.size()), output, output_size, returned);
}

// The first IDENTIFY block the replies hold, from byte `at` of `output`.
void TakeIdentify(std::span<const std::uint8_t> output, std::size_t at, DiskFilesRead& read) {
  if (!read.identify && output.size() >= at + kIdentifyBlockSize)
    std::copy_n(output.begin() + static_cast<std::ptrdiff_t>(at), kIdentifyBlockSize, read.identify.emplace().begin());
}

Status AnswerStorageQuery(const format::Disk& disk, std::uint32_t, std::span<const std::uint8_t> input,
                          std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) {
  if (input.size() < kPropertyQuerySize) return kErrorInvalidParameter;
  return AnswerFirstPart(disk.descriptor, output, output_size, returned);
}

// The largest descriptor answered: a reader asks again with the size the first answer gave.
bool TakeDescriptor(std::span<const std::uint8_t>, std::span<const std::uint8_t> output, DiskFilesRead& read) {
  if (!read.descriptor || output.size() > read.descriptor->size())
    read.descriptor.emplace(output.begin(), output.end());
  return true;
}

Status AnswerSmartVersion(const format::Disk& disk, std::uint32_t disk_number, std::span<const std::uint8_t> input,
                          std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) {
  return AnswerByIdentify(disk, disk_number, false, kSmartGetVersion, input, output, output_size, returned);
}

Status AnswerSmartIdentify(const format::Disk& disk, std::uint32_t disk_number, std::span<const std::uint8_t> input,
                           std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) {
  return AnswerByIdentify(disk, disk_number, false, kSmartRcvDriveData, input, output, output_size, returned);
}

bool TakeSmartIdentify(std::span<const std::uint8_t> input, std::span<const std::uint8_t> output, DiskFilesRead& read) {
  if (input.size() > kSendCmdInCommand && input[kSendCmdInCommand] == kAtaIdentifyDevice)
    TakeIdentify(output, kSendCmdOutHeaderSize, read);
  return true;
}

Status AnswerMiniportIdentify(const format::Disk& disk, std::uint32_t disk_number,
                              std::span<const std::uint8_t> input, std::uint8_t* output, std::uint32_t output_size,
                              std::uint32_t& returned) {
  return AnswerByIdentify(disk, disk_number, true, kIoctlScsiMiniport, input, output, output_size, returned);
}

// The port's target 0 is the disk; a machine's port has no other target.
bool TakeMiniportIdentify(std::span<const std::uint8_t> input, std::span<const std::uint8_t> output,
                          DiskFilesRead& read) {
  if (input.size() <= kMiniportDriveNumber) return true;
  if (input[kMiniportDriveNumber] != 0) return false;
  TakeIdentify(output, kMiniportIdentify, read);
  return true;
}

constexpr DiskRequest kDiskRequests[] = {
    {kIoctlStorageQueryProperty, false, false, AnswerStorageQuery, TakeDescriptor},
    // The version reply is made up of the disk's number alone: the system's own is kept.
    {kSmartGetVersion, false, true, AnswerSmartVersion, nullptr},
    {kSmartRcvDriveData, false, true, AnswerSmartIdentify, TakeSmartIdentify},
    {kIoctlScsiMiniport, true, true, AnswerMiniportIdentify, TakeMiniportIdentify},
};

}  // namespace

std::span<const DiskRequest> DiskRequests() { return kDiskRequests; }

const DiskRequest* FindDiskRequest(std::uint32_t control_code, bool through_miniport) {
  const auto found = std::find_if(std::begin(kDiskRequests), std::end(kDiskRequests), [&](const DiskRequest& row) {
    return row.control_code == control_code && row.through_miniport == through_miniport;
  });
  return found != std::end(kDiskRequests) ? found : nullptr;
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

Status AnswerDiskRequest(const format::Disk& disk, std::uint32_t disk_number, bool through_miniport,
                         std::uint32_t control_code, const std::uint8_t* input, std::uint32_t input_size,
                         std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) {
  returned = 0;
  const DiskRequest* request = FindDiskRequest(control_code, through_miniport);
  if (request == nullptr) return kErrorInvalidFunction;
  return request->answer(disk, disk_number, std::span<const std::uint8_t>(input, input_size), output, output_size,
                         returned);
}

}  // namespace vtx::platform::emulated
