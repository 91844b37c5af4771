#include "recording_files.h"

#include <string>
#include <vector>

#include "drive_path.h"
#include "frame/text_conversion.h"
#include "platform/portable/capture_record.h"

namespace vtx::inspect::capture {
namespace {

// The most of one file a machine reads.
constexpr std::uint64_t kMachineFileLimit = platform::portable::kMostCapturedFileBytes;
constexpr std::uint32_t kChunk = 1u << 20;

}  // namespace

void RecordFile(platform::FilesPort& files, Recording& recording, const char16_t* path, bool folder) {
  const std::optional<DrivePath> parsed = ParseDrivePath(path);
  if (!parsed) {
    recording.notes.push_back("not kept: " + to_narrow(path) + " is on no drive letter");
    return;
  }
  DriveEntry entry{DrivePathText(*parsed), folder, {}};
  const std::u16string index = LowerAscii(entry.path);
  if (!folder) {
    platform::FileHandle handle = nullptr;
    platform::Status status = files.CreateFileW(
        path, platform::kGenericRead, platform::kFileShareRead | platform::kFileShareWrite | platform::kFileShareDelete,
        platform::kOpenExisting, 0, handle);
    std::uint64_t size = 0;
    if (status == platform::kErrorSuccess) {
      status = files.GetFileSizeEx(handle, size);
      if (status == platform::kErrorSuccess && size > kMachineFileLimit) status = platform::kErrorFileTooLarge;
      while (status == platform::kErrorSuccess) {
        const std::size_t at = entry.bytes.size();
        entry.bytes.resize(at + kChunk);
        std::uint32_t read = 0;
        status = files.ReadFile(handle, entry.bytes.data() + at, kChunk, read);
        entry.bytes.resize(at + (status == platform::kErrorSuccess ? read : 0));
        if (read == 0) break;
        if (entry.bytes.size() > kMachineFileLimit) status = platform::kErrorFileTooLarge;
      }
      files.CloseHandle(handle);
    }
    if (status != platform::kErrorSuccess) {
      recording.notes.push_back("not kept: " + to_narrow(path) + " could not be copied (error " +
                                std::to_string(status) + ")");
      // Left out rather than written empty, which the module would read as the file's content;
      // its folder is kept, so that the machine answers "not found" for it.
      if (!parsed->components.empty()) {
        DrivePath folder_path = *parsed;
        folder_path.components.pop_back();
        const std::u16string folder_text = DrivePathText(folder_path);
        recording.drives.try_emplace(LowerAscii(folder_text), DriveEntry{folder_text, true, {}});
      }
      return;
    }
  }
  recording.drives[index] = std::move(entry);
}

void RecordMissing(platform::ShellPort& shell, Recording& recording, const char16_t* path, platform::Status status) {
  std::optional<DrivePath> parsed = ParseDrivePath(path);
  if (!parsed) return;
  if (status == platform::kErrorAccessDenied) {
    std::uint32_t attributes = 0;
    if (shell.GetFileAttributesW(path, attributes) != platform::kErrorSuccess ||
        (attributes & platform::kFileAttributeDirectory) == 0)
      return;
  } else if (status != platform::kErrorFileNotFound) {
    return;
  } else if (parsed->components.empty()) {
    return;
  } else {
    parsed->components.pop_back();
  }
  const std::u16string folder = DrivePathText(*parsed);
  recording.drives.try_emplace(LowerAscii(folder), DriveEntry{folder, true, {}});
}

RecordingFiles::RecordingFiles(platform::FilesPort& inner, platform::ShellPort& shell, Recording& recording)
    : inner_(inner), shell_(shell), recording_(recording) {}

platform::Status RecordingFiles::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                                             std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                                             platform::FileHandle& file) {
  const platform::Status status =
      inner_.CreateFileW(path, access, share_mode, creation_disposition, flags_and_attributes, file);
  if (path == nullptr) return status;
  if (status == platform::kErrorSuccess)
    RecordFile(inner_, recording_, path, false);
  else
    RecordMissing(shell_, recording_, path, status);
  return status;
}

platform::Status RecordingFiles::LockFileEx(platform::FileHandle file, std::uint32_t flags, std::uint64_t offset,
                                            std::uint32_t length_low, std::uint32_t length_high) {
  return inner_.LockFileEx(file, flags, offset, length_low, length_high);
}
platform::Status RecordingFiles::UnlockFileEx(platform::FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                                              std::uint32_t length_high) {
  return inner_.UnlockFileEx(file, offset, length_low, length_high);
}
platform::Status RecordingFiles::GetFileSizeEx(platform::FileHandle file, std::uint64_t& size) {
  return inner_.GetFileSizeEx(file, size);
}
platform::Status RecordingFiles::ReadFile(platform::FileHandle file, void* buffer, std::uint32_t size,
                                          std::uint32_t& read) {
  return inner_.ReadFile(file, buffer, size, read);
}
platform::Status RecordingFiles::CloseHandle(platform::FileHandle file) { return inner_.CloseHandle(file); }

RecordingShell::RecordingShell(platform::ShellPort& inner, platform::FilesPort& files, Recording& recording)
    : inner_(inner), files_(files), recording_(recording) {}

platform::HResult RecordingShell::SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) {
  const platform::HResult result = inner_.SHGetFolderPathW(csidl, flags, path);
  if (csidl == platform::kCsidlCommonAppData && result >= 0 && path != nullptr)
    recording_.common_app_data = std::u16string(path);
  return result;
}

platform::Status RecordingShell::ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination,
                                                           std::uint32_t size, std::uint32_t& length) {
  const platform::Status status = inner_.ExpandEnvironmentStringsW(source, destination, size, length);
  if (source == nullptr) return status;
  // Each %NAME% of the text, expanded alone: a variable the system has is kept with its value.
  const std::u16string text(source);
  for (std::size_t open = text.find(u'%'); open != std::u16string::npos;) {
    const std::size_t close = text.find(u'%', open + 1);
    if (close == std::u16string::npos) break;
    const std::u16string reference = text.substr(open, close - open + 1);
    const std::u16string name = reference.substr(1, reference.size() - 2);
    std::vector<char16_t> value(32768, u'\0');
    std::uint32_t written = 0;
    if (!name.empty() &&
        inner_.ExpandEnvironmentStringsW(reference.c_str(), value.data(), static_cast<std::uint32_t>(value.size()),
                                         written) == platform::kErrorSuccess &&
        written > 0 && written <= value.size()) {
      const std::u16string expanded(value.data());
      if (expanded != reference) {
        recording_.environment[LowerAscii(name)] = {name, expanded};
        open = text.find(u'%', close + 1);
        continue;
      }
    }
    // Not a variable: its closing sign may open the next reference.
    open = close;
  }
  return status;
}

platform::Status RecordingShell::GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) {
  const platform::Status status = inner_.GetFileAttributesW(path, attributes);
  if (path == nullptr) return status;
  if (status == platform::kErrorSuccess)
    RecordFile(files_, recording_, path, (attributes & platform::kFileAttributeDirectory) != 0);
  else
    RecordMissing(inner_, recording_, path, status);
  return status;
}

}  // namespace vtx::inspect::capture
