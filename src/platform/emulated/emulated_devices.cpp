#include "platform/emulated/emulated_devices.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

#include "platform/device_control_codes.h"
#include "platform/device_layouts.h"
#include "platform/portable/little_endian.h"
#include "platform/files_port.h"

namespace vtx::platform::emulated {
namespace {

std::optional<std::uint32_t> NumberAfter(const std::string& name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  std::uint32_t number = 0;
  const char* begin = name.data() + prefix.size();
  const auto [end, error] = std::from_chars(begin, name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size() || *begin == '+') return std::nullopt;
  return number;
}

const format::DeviceReply* FixedReply(const format::Devices& devices, const std::string& name,
                                      std::uint32_t control_code) {
  const auto device = devices.find(name);
  if (device == devices.end()) return nullptr;
  const auto reply = device->second.replies.find(control_code);
  return reply != device->second.replies.end() ? &reply->second : nullptr;
}

// The driver's answer to its control code with an output area of `output_size` bytes.
Status AnswerIdentityDriver(const format::IdentityDriver& driver, std::uint8_t* output, std::uint32_t output_size,
                            std::uint32_t& returned) {
  using Probe = format::IdentityDriver::Probe;
  returned = 0;
  if (output_size == kDriverProbeSize) {
    if (driver.probe == Probe::kError) return driver.probe_error;
    if (driver.probe == Probe::kSuccess) {
      std::memset(output, 0, kDriverProbeSize);
      std::memcpy(output, driver.reply.data(), std::min<std::size_t>(driver.reply.size(), kDriverProbeSize));
      returned = kDriverProbeSize;
      return kErrorSuccess;
    }
  }
  return AnswerBytes(driver.reply, output, output_size, returned);
}

}  // namespace

EmulatedDevices::EmulatedDevices(const MachineSystem& system, MachineFileReader& files,
                                 std::vector<MachineWarning>& warnings)
    : system_(system),
      disks_(format::ReadDisks(files, warnings)),
      replies_(format::ReadDevices(files)),
      driver_(format::ReadIdentityDriver(files)) {}

Status EmulatedDevices::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t, std::uint32_t,
                                    std::uint32_t, DeviceHandle& device) {
  const std::u16string text(path);
  const bool device_path = text.starts_with(u"\\\\.\\") || text.starts_with(u"\\\\?\\");
  if (!device_path) return kErrorFileNotFound;
  const std::string name = format::DeviceKeyOfPath(text);
  auto open = std::make_unique<Open>(Open{Kind::kFixedOnly, 0, name});
  const auto fixed = replies_.find(name);
  bool exists = fixed != replies_.end();
  bool needs_rights = false;
  if (const auto disk = NumberAfter(name, "physicaldrive"); disk && text.starts_with(u"\\\\.\\")) {
    open->kind = Kind::kDisk;
    open->number = *disk;
    exists = exists || disks_.count(*disk) != 0;
    needs_rights = true;
  } else if (const auto port = NumberAfter(name, "scsi"); port && text.ends_with(u":")) {
    open->kind = Kind::kScsiPort;
    open->number = *port;
    exists = exists || disks_.count(*port) != 0;
    needs_rights = true;
  } else if (system_.system_volume &&
             format::DeviceKeyOfPath(system_.system_volume->substr(0, system_.system_volume->size() - 1)) == name &&
             !text.ends_with(u"\\")) {
    open->kind = Kind::kVolume;
    exists = true;
  } else if (name == "vtxhwid") {
    open->kind = Kind::kIdentityDriver;
    exists = exists || driver_.installed;
  }
  if (fixed != replies_.end() && fixed->second.open_error) return *fixed->second.open_error;
  if (!exists) return kErrorFileNotFound;
  if (needs_rights && access != 0 && !system_.administrator) return kErrorAccessDenied;
  std::lock_guard guard(lock_);
  device = open.get();
  open_[device] = std::move(open);
  return kErrorSuccess;
}

Status EmulatedDevices::DeviceIoControl(DeviceHandle device, std::uint32_t control_code, const void* input,
                                        std::uint32_t input_size, void* output, std::uint32_t output_size,
                                        std::uint32_t& returned) {
  Open open;
  {
    std::lock_guard guard(lock_);
    const auto found = open_.find(device);
    if (found == open_.end()) return kErrorInvalidHandle;
    open = *found->second;
  }
  returned = 0;
  if ((input == nullptr && input_size != 0) || (output == nullptr && output_size != 0)) return kErrorNoAccess;
  auto* out = static_cast<std::uint8_t*>(output);
  if (const format::DeviceReply* fixed = FixedReply(replies_, open.name, control_code)) {
    if (!fixed->bytes) return fixed->error;
    return AnswerBytes(*fixed->bytes, out, output_size, returned);
  }
  const auto* in = static_cast<const std::uint8_t*>(input);
  switch (open.kind) {
    case Kind::kDisk:
    case Kind::kScsiPort: {
      const auto disk = disks_.find(open.number);
      if (disk == disks_.end()) return kErrorInvalidFunction;
      return AnswerDiskRequest(disk->second, open.number, open.kind == Kind::kScsiPort, control_code, in, input_size,
                               out, output_size, returned);
    }
    case Kind::kVolume: {
      if (AnswersInvalidFunction(open.kind, false, control_code)) return kErrorInvalidFunction;
      if (output_size < kDeviceNumberSize) return kErrorInsufficientBuffer;
      const std::span<std::uint8_t> answer(out, kDeviceNumberSize);
      portable::WriteLittleEndian32(answer, kDeviceNumberType, kFileDeviceDisk);
      portable::WriteLittleEndian32(answer, kDeviceNumberNumber, system_.system_disk);
      portable::WriteLittleEndian32(answer, kDeviceNumberPartition, 1);
      returned = kDeviceNumberSize;
      return kErrorSuccess;
    }
    case Kind::kIdentityDriver:
      if (AnswersInvalidFunction(open.kind, false, control_code)) return kErrorInvalidFunction;
      return AnswerIdentityDriver(driver_, out, output_size, returned);
    case Kind::kFixedOnly: break;
  }
  return kErrorInvalidFunction;
}

Status EmulatedDevices::CloseHandle(DeviceHandle device) {
  std::lock_guard guard(lock_);
  return open_.erase(device) != 0 ? kErrorSuccess : kErrorInvalidHandle;
}

}  // namespace vtx::platform::emulated
