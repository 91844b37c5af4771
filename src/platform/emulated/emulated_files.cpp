#include "platform/emulated/emulated_files.h"

#include <string>

#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {

EmulatedFiles::EmulatedFiles(const MachineDrives& drives, FilesPort& host) : drives_(drives), host_(host) {}

Status EmulatedFiles::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                                  std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                                  FileHandle& file) {
  if (path == nullptr) return kErrorInvalidParameter;
  std::u16string host_path;
  const Status mapped = drives_.MapPath(portable::NulTerminated(path), host_path);
  if (mapped != kErrorSuccess) return mapped;
  // Opened again below the machine folder, so that a link made there since the path was mapped
  // is not followed either.
  const std::u16string machine_folder = drives_.machine_folder().u16string();
  return host_.CreateFileBeneath(machine_folder.c_str(), host_path.c_str(), access, share_mode, creation_disposition,
                                 flags_and_attributes, file);
}

Status EmulatedFiles::LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                                 std::uint32_t length_high) {
  return host_.LockFileEx(file, flags, offset, length_low, length_high);
}

Status EmulatedFiles::UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                                   std::uint32_t length_high) {
  return host_.UnlockFileEx(file, offset, length_low, length_high);
}

Status EmulatedFiles::GetFileSizeEx(FileHandle file, std::uint64_t& size) { return host_.GetFileSizeEx(file, size); }

Status EmulatedFiles::ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  return host_.ReadFile(file, buffer, size, read);
}

Status EmulatedFiles::CloseHandle(FileHandle file) { return host_.CloseHandle(file); }

}  // namespace vtx::platform::emulated
