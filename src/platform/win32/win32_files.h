#pragma once

#include "platform/files_port.h"

namespace vtx::platform::win32 {

class Win32Files final : public FilesPort {
 public:
  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags_and_attributes, FileHandle& file) override;
  Status CreateFileBeneath(const char16_t* folder, const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                           std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                           FileHandle& file) override;
  Status LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                    std::uint32_t length_high) override;
  Status UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                      std::uint32_t length_high) override;
  Status GetFileSizeEx(FileHandle file, std::uint64_t& size) override;
  Status ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) override;
  Status CloseHandle(FileHandle file) override;
};

}  // namespace vtx::platform::win32
