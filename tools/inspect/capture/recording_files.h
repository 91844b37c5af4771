#pragma once

#include "platform/files_port.h"
#include "platform/shell_port.h"
#include "recording.h"

namespace vtx::inspect::capture {

// Copies the whole file at `path` into the recording through `files` (its own handle, read
// only, every sharing allowed), as the module's code is about to read it. A file that cannot be
// copied is noted.
void RecordFile(platform::FilesPort& files, Recording& recording, const char16_t* path, bool folder);

// What a failed look at `path` tells of the drive: "file not found" (2) says that the folder
// holding it exists; "access denied" (5) on what is a folder says that folder exists.
void RecordMissing(platform::ShellPort& shell, Recording& recording, const char16_t* path, platform::Status status);

// The files port of the module's code while a capture runs: every call goes to `inner`
// unchanged; every file that opens is copied into the recording, and a file that does not open
// leaves what the failure tells (RecordMissing).
class RecordingFiles final : public platform::FilesPort {
 public:
  RecordingFiles(platform::FilesPort& inner, platform::ShellPort& shell, Recording& recording);

  platform::Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                               std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                               platform::FileHandle& file) override;
  platform::Status LockFileEx(platform::FileHandle file, std::uint32_t flags, std::uint64_t offset,
                              std::uint32_t length_low, std::uint32_t length_high) override;
  platform::Status UnlockFileEx(platform::FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                                std::uint32_t length_high) override;
  platform::Status GetFileSizeEx(platform::FileHandle file, std::uint64_t& size) override;
  platform::Status ReadFile(platform::FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) override;
  platform::Status CloseHandle(platform::FileHandle file) override;

 private:
  platform::FilesPort& inner_;
  platform::ShellPort& shell_;
  Recording& recording_;
};

// The shell port of the module's code while a capture runs: the common application data folder
// it answers, the variables each expansion refers to, and the files and folders whose
// attributes are asked (the reboot markers) go into the recording.
class RecordingShell final : public platform::ShellPort {
 public:
  RecordingShell(platform::ShellPort& inner, platform::FilesPort& files, Recording& recording);

  platform::HResult SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) override;
  platform::Status ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                             std::uint32_t& length) override;
  platform::Status GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) override;

 private:
  platform::ShellPort& inner_;
  platform::FilesPort& files_;
  Recording& recording_;
};

}  // namespace vtx::inspect::capture
