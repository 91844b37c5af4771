#include "platform/win32/win32_modules.h"

#include <windows.h>

#include <string_view>

#include "platform/win32/wide_text.h"

namespace vtx::platform::win32 {

Status Win32Modules::GetModuleHandleExW(std::uint32_t flags, const void* address, ModuleHandle& module) {
  HMODULE found = nullptr;
  if (!::GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &found)) return ::GetLastError();
  module = found;
  return kErrorSuccess;
}

Status Win32Modules::GetModuleFileNameA(ModuleHandle module, char* buffer, std::uint32_t size, std::uint32_t& length) {
  ::SetLastError(ERROR_SUCCESS);
  const DWORD written = ::GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
  const DWORD error = ::GetLastError();
  if (written == 0 && error != ERROR_SUCCESS) return error;
  length = written;
  return written == size ? kErrorInsufficientBuffer : kErrorSuccess;
}

Status Win32Modules::GetModuleFileNameW(ModuleHandle module, char16_t* buffer, std::uint32_t size,
                                        std::uint32_t& length) {
  ::SetLastError(ERROR_SUCCESS);
  const DWORD written = ::GetModuleFileNameW(static_cast<HMODULE>(module), AsWide(buffer), size);
  const DWORD error = ::GetLastError();
  if (written == 0 && error != ERROR_SUCCESS) return error;
  length = written;
  // Windows XP cuts the name without a NUL and without an error: a full buffer is a cut name.
  return written == size ? kErrorInsufficientBuffer : kErrorSuccess;
}

Status Win32Modules::LoadLibraryW(const char16_t* file_name, ModuleHandle& module) {
  const std::u16string_view name = file_name != nullptr ? std::u16string_view(file_name) : std::u16string_view();
  // A path loads that file; its own imports are then looked for beside it rather than beside the
  // program. A bare name takes the system's search order.
  const bool path = name.find_first_of(u"\\/") != std::u16string_view::npos;
  HMODULE loaded = path ? ::LoadLibraryExW(AsWide(file_name), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                        : ::LoadLibraryW(AsWide(file_name));
  if (loaded == nullptr) return ::GetLastError();
  module = loaded;
  return kErrorSuccess;
}

Status Win32Modules::GetProcAddress(ModuleHandle module, const char* name, void*& address) {
  FARPROC found = ::GetProcAddress(static_cast<HMODULE>(module), name);
  if (found == nullptr) return ::GetLastError();
  address = reinterpret_cast<void*>(found);
  return kErrorSuccess;
}

Status Win32Modules::FreeLibrary(ModuleHandle module) {
  return ::FreeLibrary(static_cast<HMODULE>(module)) ? kErrorSuccess : ::GetLastError();
}

}  // namespace vtx::platform::win32
