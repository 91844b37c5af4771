#include "platform/win32/win32_files.h"

#include <windows.h>

#include <filesystem>

#include "platform/win32/beneath_check.h"
#include "platform/win32/wide_text.h"

namespace vtx::platform::win32 {
namespace {

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

}  // namespace

Status Win32Files::CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share_mode,
                               std::uint32_t creation_disposition, std::uint32_t flags_and_attributes,
                               FileHandle& file) {
  HANDLE opened =
      ::CreateFileW(AsWide(path), access, share_mode, nullptr, creation_disposition, flags_and_attributes, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return ::GetLastError();
  // A device (NUL, CON) or a pipe opens like a file but answers no file's contents: refused as
  // a folder is, the same answer the posix backend gives a FIFO or a device.
  if (::GetFileType(opened) != FILE_TYPE_DISK) {
    ::CloseHandle(opened);
    return kErrorAccessDenied;
  }
  file = opened;
  return kErrorSuccess;
}

Status Win32Files::CreateFileBeneath(const char16_t* folder, const char16_t* path, std::uint32_t access,
                                     std::uint32_t share_mode, std::uint32_t creation_disposition,
                                     std::uint32_t flags_and_attributes, FileHandle& file) {
  if (folder == nullptr || path == nullptr) return kErrorInvalidParameter;
  // First a handle for the attributes alone, which neither waits for a FIFO's writer (under Wine)
  // nor reads a device: only a file on a disk, reached through no link, is opened as asked. That
  // one must be the file looked at; holding the first handle without sharing deletion keeps the
  // file from being renamed or replaced between the two.
  const HANDLE looked = ::CreateFileW(AsWide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      creation_disposition, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (looked == INVALID_HANDLE_VALUE) return ::GetLastError();
  BY_HANDLE_FILE_INFORMATION information{};
  const bool usable = ::GetFileType(looked) == FILE_TYPE_DISK && ::GetFileInformationByHandle(looked, &information) &&
                      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                      IsBeneath(looked, std::filesystem::path(AsWide(folder)), std::filesystem::path(AsWide(path)));
  if (!usable) {
    ::CloseHandle(looked);
    return kErrorAccessDenied;
  }
  FileHandle opened = nullptr;
  const Status status = CreateFileW(path, access, share_mode, creation_disposition, flags_and_attributes, opened);
  BY_HANDLE_FILE_INFORMATION again{};
  const bool same = status == kErrorSuccess && ::GetFileInformationByHandle(opened, &again) &&
                    again.dwVolumeSerialNumber == information.dwVolumeSerialNumber &&
                    again.nFileIndexHigh == information.nFileIndexHigh &&
                    again.nFileIndexLow == information.nFileIndexLow;
  ::CloseHandle(looked);
  if (status != kErrorSuccess) return status;
  if (!same) {
    ::CloseHandle(opened);
    return kErrorAccessDenied;
  }
  file = opened;
  return kErrorSuccess;
}

Status Win32Files::LockFileEx(FileHandle file, std::uint32_t flags, std::uint64_t offset, std::uint32_t length_low,
                              std::uint32_t length_high) {
  OVERLAPPED overlapped = At(offset);
  return ::LockFileEx(file, flags, 0, length_low, length_high, &overlapped) ? kErrorSuccess : ::GetLastError();
}

Status Win32Files::UnlockFileEx(FileHandle file, std::uint64_t offset, std::uint32_t length_low,
                                std::uint32_t length_high) {
  OVERLAPPED overlapped = At(offset);
  return ::UnlockFileEx(file, 0, length_low, length_high, &overlapped) ? kErrorSuccess : ::GetLastError();
}

Status Win32Files::GetFileSizeEx(FileHandle file, std::uint64_t& size) {
  LARGE_INTEGER answer{};
  if (!::GetFileSizeEx(file, &answer)) return ::GetLastError();
  size = static_cast<std::uint64_t>(answer.QuadPart);
  return kErrorSuccess;
}

Status Win32Files::ReadFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  DWORD count = 0;
  if (!::ReadFile(file, buffer, size, &count, nullptr)) return ::GetLastError();
  read = count;
  return kErrorSuccess;
}

Status Win32Files::CloseHandle(FileHandle file) { return ::CloseHandle(file) ? kErrorSuccess : ::GetLastError(); }

}  // namespace vtx::platform::win32
