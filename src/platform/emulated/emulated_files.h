#pragma once

#include "platform/emulated/machine_drives.h"
#include "platform/files_port.h"

namespace vtx::platform::emulated {

// Files of an emulated machine are host files at the mapped path: opening maps the machine path
// through the machine's drives and opens the host file below the machine folder, through no
// link; everything on an open handle is the host's.
class EmulatedFiles final : public FilesPort {
 public:
  EmulatedFiles(const MachineDrives& drives, FilesPort& host);

  Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                     std::uint32_t creation_disposition, std::uint32_t flags_and_attributes, FileHandle& file) override;
  Status LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                    std::uint32_t length_high) override;
  Status UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                      std::uint32_t length_high) override;
  Status GetFileSizeEx(FileHandle file, std::uint64_t& size) override;
  Status ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) override;
  Status CloseHandle(FileHandle file) override;

 private:
  const MachineDrives& drives_;
  FilesPort& host_;
};

}  // namespace vtx::platform::emulated
