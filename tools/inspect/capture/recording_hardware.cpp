#include "recording_hardware.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fingerprint/identity_driver_names.h"
#include "platform/emulated/format/devices.h"

namespace vtx::inspect::capture {

RecordingDevices::RecordingDevices(platform::DevicesPort& inner, Recording& recording)
    : inner_(inner), recording_(recording) {}

platform::Status RecordingDevices::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                                               std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                                               platform::DeviceHandle& device) {
  const platform::Status status =
      inner_.CreateFileW(path, access, share_mode, creation_disposition, flags_and_attributes, device);
  if (path == nullptr) return status;
  const std::lock_guard<std::mutex> guard(lock_);
  const std::u16string name = platform::emulated::format::DeviceFolderName(path);
  const std::u16string index = LowerAscii(name);
  recording_.device_names.try_emplace(index, name);
  recording_.devices[index].opens.push_back({access, status});
  if (status == platform::kErrorSuccess) open_[device] = index;
  return status;
}

platform::Status RecordingDevices::DeviceIoControl(platform::DeviceHandle device, std::uint32_t control_code,
                                                   const void* input, std::uint32_t input_size, void* output,
                                                   std::uint32_t output_size, std::uint32_t& returned) {
  const platform::Status status =
      inner_.DeviceIoControl(device, control_code, input, input_size, output, output_size, returned);
  const std::lock_guard<std::mutex> guard(lock_);
  const auto found = open_.find(device);
  if (found == open_.end()) return status;
  DeviceRequest request;
  request.code = control_code;
  request.output_size = output_size;
  request.status = status;
  if (input != nullptr)
    request.input.assign(static_cast<const std::uint8_t*>(input), static_cast<const std::uint8_t*>(input) + input_size);
  if (output != nullptr) {
    const std::uint32_t kept = std::min(returned, output_size);
    request.output.assign(static_cast<const std::uint8_t*>(output), static_cast<const std::uint8_t*>(output) + kept);
  }
  recording_.devices[found->second].requests.push_back(std::move(request));
  return status;
}

platform::Status RecordingDevices::CloseHandle(platform::DeviceHandle device) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    open_.erase(device);
  }
  return inner_.CloseHandle(device);
}

RecordingFirmware::RecordingFirmware(platform::FirmwarePort& inner, Recording& recording)
    : inner_(inner), recording_(recording) {}

platform::Status RecordingFirmware::GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer,
                                                           std::uint32_t size, std::uint32_t& answer) {
  const platform::Status status = inner_.GetSystemFirmwareTable(provider, table_id, buffer, size, answer);
  if (provider != platform::kFirmwareProviderRsmb || table_id != 0) return status;
  const std::lock_guard<std::mutex> guard(lock_);
  if (answer == 0) {
    recording_.firmware_table_error = status;
  } else if (buffer != nullptr && answer <= size) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    recording_.firmware_table = Bytes(bytes, bytes + answer);
    recording_.firmware_table_error.reset();
  }
  return status;
}

platform::Status RecordingFirmware::NtOpenSection(const char16_t* name, std::uint32_t desired_access,
                                                  std::uint32_t attributes, platform::SectionHandle& section,
                                                  platform::NtStatus& result) {
  const platform::Status status = inner_.NtOpenSection(name, desired_access, attributes, section, result);
  if (status == platform::kErrorSuccess) {
    const std::lock_guard<std::mutex> guard(lock_);
    recording_.physical_memory_open = result;
  }
  return status;
}

platform::Status RecordingFirmware::MapViewOfSection(platform::SectionHandle section, std::uint64_t offset,
                                                     std::uint32_t size, platform::SectionView& view) {
  const platform::Status status = inner_.MapViewOfSection(section, offset, size, view);
  if (status == platform::kErrorSuccess) {
    const std::lock_guard<std::mutex> guard(lock_);
    views_[view] = offset;
  }
  return status;
}

platform::Status RecordingFirmware::ReadView(platform::SectionView view, std::uint32_t offset, void* buffer,
                                             std::uint32_t size) {
  const platform::Status status = inner_.ReadView(view, offset, buffer, size);
  const std::lock_guard<std::mutex> guard(lock_);
  const auto found = views_.find(view);
  if (status == platform::kErrorSuccess && found != views_.end() && buffer != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    recording_.physical_memory[found->second + offset] = Bytes(bytes, bytes + size);
  }
  return status;
}

platform::Status RecordingFirmware::UnmapViewOfSection(platform::SectionView view) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    views_.erase(view);
  }
  return inner_.UnmapViewOfSection(view);
}

platform::Status RecordingFirmware::CloseSection(platform::SectionHandle section) {
  return inner_.CloseSection(section);
}

RecordingServices::RecordingServices(platform::ServicesPort& inner, Recording& recording)
    : inner_(inner), recording_(recording) {}

platform::Status RecordingServices::OpenSCManagerW(std::uint32_t access, platform::ServiceHandle& manager) {
  const platform::Status status = inner_.OpenSCManagerW(access, manager);
  if (status != platform::kErrorSuccess) {
    const std::lock_guard<std::mutex> guard(lock_);
    recording_.notes.push_back("not kept: the service manager did not open (error " + std::to_string(status) +
                               "); the machine's identity driver is taken as missing");
  }
  return status;
}

platform::Status RecordingServices::OpenServiceW(platform::ServiceHandle manager, const char16_t* name,
                                                 std::uint32_t access, platform::ServiceHandle& service) {
  const platform::Status status = inner_.OpenServiceW(manager, name, access, service);
  if (name != nullptr && LowerAscii(name) == LowerAscii(fingerprint::kIdentityDriverService)) {
    const std::lock_guard<std::mutex> guard(lock_);
    recording_.identity_service = IdentityService{status, std::nullopt};
    if (status == platform::kErrorSuccess) identity_service_ = service;
  }
  return status;
}

platform::Status RecordingServices::StartServiceW(platform::ServiceHandle service) {
  const platform::Status status = inner_.StartServiceW(service);
  const std::lock_guard<std::mutex> guard(lock_);
  if (service == identity_service_ && recording_.identity_service) recording_.identity_service->start = status;
  return status;
}

platform::Status RecordingServices::CloseServiceHandle(platform::ServiceHandle handle) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    if (handle == identity_service_) identity_service_ = nullptr;
  }
  return inner_.CloseServiceHandle(handle);
}

RecordingSystemVolume::RecordingSystemVolume(platform::SystemVolumePort& inner, Recording& recording)
    : inner_(inner), recording_(recording) {}

std::uint32_t RecordingSystemVolume::GetVersion() {
  const std::uint32_t version = inner_.GetVersion();
  recording_.windows_version = version;
  return version;
}

platform::Status RecordingSystemVolume::GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) {
  const platform::Status status = inner_.GetSystemDirectoryW(buffer, capacity);
  if (status == platform::kErrorSuccess && buffer != nullptr) recording_.system_directory = std::u16string(buffer);
  return status;
}

platform::Status RecordingSystemVolume::GetVolumePathNameW(const char16_t* path, char16_t* buffer,
                                                           std::uint32_t capacity) {
  return inner_.GetVolumePathNameW(path, buffer, capacity);
}

platform::Status RecordingSystemVolume::GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                                                          std::uint32_t capacity) {
  const platform::Status status = inner_.GetVolumeNameForVolumeMountPointW(mount_point, buffer, capacity);
  if (status == platform::kErrorSuccess && buffer != nullptr) recording_.system_volume = std::u16string(buffer);
  return status;
}

}  // namespace vtx::inspect::capture
