#include "platform/read_only_file.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/beneath_check.h"

namespace vtx::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The system's text for an error code, without its closing period and line break, with the
// number beside it (the text alone may be in the system's language).
std::string ErrorText(DWORD error) {
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string answer = length > 0 && text != nullptr ? std::string(text, length) : std::string("system error");
  if (text != nullptr) ::LocalFree(text);
  while (!answer.empty() &&
         (answer.back() == '\n' || answer.back() == '\r' || answer.back() == '.' || answer.back() == ' '))
    answer.pop_back();
  return answer + " (error " + std::to_string(error) + ")";
}

// The words the POSIX build uses for the same kinds, so that both builds refuse a file alike: a
// FIFO of the Linux file system is a pipe to a Windows program under Wine.
const char* KindOf(DWORD type) {
  switch (type) {
    case FILE_TYPE_PIPE: return "a FIFO";
    case FILE_TYPE_CHAR: return "a character device";
    default: return "something";
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Backup semantics open a folder too, so that it is told apart from a file that may not be
// read rather than both answering "access denied".
HANDLE OpenPath(const std::filesystem::path& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path, Accept accept) { Open(nullptr, path, accept); }

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& folder, const std::filesystem::path& path, Accept accept) {
  Open(&folder, path, accept);
}

void ReadOnlyFile::Open(const std::filesystem::path* folder, const std::filesystem::path& path, Accept accept) {
  // A regular file is first opened without access to its data, and only a file on a disk is
  // opened again to be read. Under Wine an open for reading of a Linux FIFO waits for its writer
  // and one of a device reads the device; an open for the attributes alone does neither and
  // tells what the file is. The file opened for reading must be the one that was looked at.
  const bool regular_only = accept == Accept::kRegularFile;
  // Below a folder the first handle is only looked at, whatever is asked: a link is seen before
  // anything reads what it points at.
  const bool attributes_first = regular_only || folder != nullptr;
  const HANDLE opened = OpenPath(path, attributes_first ? FILE_READ_ATTRIBUTES : GENERIC_READ);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    Fail(missing ? Failure::kMissing : Failure::kSystem, ErrorText(error));
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(opened);
  if (folder != nullptr && !win32::IsBeneath(opened, *folder, path)) {
    Fail(Failure::kLink, kThroughLink);
    Close();
    return;
  }
  const DWORD type = ::GetFileType(opened);
  if (type == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(opened, &information)) {
      Fail(Failure::kSystem, ErrorText(::GetLastError()));
      Close();
      return;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      Fail(Failure::kNotAccepted, "it is a folder, not a regular file");
      Close();
      return;
    }
    size_ = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (attributes_first) ReopenForReading(path);
    return;
  }
  if (regular_only) {
    Fail(Failure::kNotAccepted, std::string("it is ") + KindOf(type) + ", not a regular file");
    Close();
  }
}

void ReadOnlyFile::ReopenForReading(const std::filesystem::path& path) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &information)) {
    Fail(Failure::kSystem, ErrorText(::GetLastError()));
    Close();
    return;
  }
  const HANDLE reading = OpenPath(path, GENERIC_READ);
  const DWORD error = ::GetLastError();
  Close();
  if (reading == INVALID_HANDLE_VALUE) {
    Fail(Failure::kSystem, ErrorText(error));
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(reading);
  BY_HANDLE_FILE_INFORMATION again{};
  if (::GetFileType(reading) != FILE_TYPE_DISK || !::GetFileInformationByHandle(reading, &again) ||
      !SameFile(information, again)) {
    Fail(Failure::kSystem, "it was replaced while it was opened");
    Close();
    return;
  }
  size_ = (static_cast<std::uint64_t>(again.nFileSizeHigh) << 32) | again.nFileSizeLow;
}

ReadOnlyFile ReadOnlyFile::StandardInput() {
  ReadOnlyFile file;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    file.Fail(Failure::kSystem, "it is closed");
    return file;
  }
  file.handle_ = reinterpret_cast<std::intptr_t>(input);
  file.owned_ = false;
  if (::GetFileType(input) == FILE_TYPE_DISK) {
    LARGE_INTEGER size{};
    LARGE_INTEGER at{};
    const LARGE_INTEGER none{};
    if (::GetFileSizeEx(input, &size) && ::SetFilePointerEx(input, none, &at, FILE_CURRENT) &&
        at.QuadPart <= size.QuadPart)
      file.size_ = static_cast<std::uint64_t>(size.QuadPart - at.QuadPart);
  }
  return file;
}

bool ReadOnlyFile::Read(void* buffer, std::size_t capacity, std::size_t& count) {
  count = 0;
  if (!is_open()) return false;
  DWORD answer = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(capacity, 0x40000000));
  if (::ReadFile(AsHandle(handle_), buffer, want, &answer, nullptr)) {
    count = answer;
    return true;
  }
  const DWORD error = ::GetLastError();
  // A pipe whose writer has gone has ended, as a FIFO does on Linux.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return true;
  Fail(Failure::kSystem, ErrorText(error));
  return false;
}

void ReadOnlyFile::Close() noexcept {
  if (handle_ != kNoHandle && owned_) ::CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

}  // namespace vtx::platform
