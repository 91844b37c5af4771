#include "platform/win32/win32_shell.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace vtx::platform::win32 {

HResult Win32Shell::SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) {
  return ::SHGetFolderPathW(nullptr, csidl, nullptr, flags, AsWide(path));
}

Status Win32Shell::ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                             std::uint32_t& length) {
  const DWORD answered = ::ExpandEnvironmentStringsW(AsWide(source), AsWide(destination), size);
  if (answered == 0) {
    // A failure must read as one even when the system left no code.
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? error : kErrorInvalidFunction;
  }
  length = answered;
  return kErrorSuccess;
}

Status Win32Shell::GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) {
  const DWORD answered = ::GetFileAttributesW(AsWide(path));
  if (answered == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  attributes = answered;
  return kErrorSuccess;
}

}  // namespace vtx::platform::win32
