#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_hardware.h"

namespace vtx::platform::win32 {
namespace {

// The native calls' own argument records, laid out as ntdll takes them.
struct CountedName {
  USHORT length;  // bytes, without the NUL
  USHORT maximum_length;
  PWSTR buffer;
};
struct ObjectAttributes {
  ULONG length;
  HANDLE root_directory;
  CountedName* object_name;
  ULONG attributes;
  PVOID security_descriptor;
  PVOID security_quality_of_service;
};

using GetSystemFirmwareTableFunction = UINT(WINAPI*)(DWORD, DWORD, PVOID, DWORD);
using NtOpenSectionFunction = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, ObjectAttributes*);
using NtMapViewOfSectionFunction = LONG(NTAPI*)(HANDLE, HANDLE, PVOID*, ULONG_PTR, SIZE_T, PLARGE_INTEGER, PSIZE_T,
                                                DWORD, ULONG, ULONG);
using NtUnmapViewOfSectionFunction = LONG(NTAPI*)(HANDLE, PVOID);

constexpr DWORD kViewShare = 1;

template <class Function>
Function Find(const wchar_t* library, const char* name) {
  HMODULE module = ::GetModuleHandleW(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

Status Win32Firmware::GetSystemFirmwareTable(std::uint32_t provider, std::uint32_t table_id, void* buffer,
                                             std::uint32_t size, std::uint32_t& answer) {
  static const auto function = Find<GetSystemFirmwareTableFunction>(L"kernel32.dll", "GetSystemFirmwareTable");
  answer = 0;
  if (function == nullptr) return kErrorProcNotFound;
  answer = function(provider, table_id, buffer, size);
  if (answer != 0) return kErrorSuccess;
  const Status error = ::GetLastError();
  return error != kErrorSuccess ? error : kErrorNotFound;
}

Status Win32Firmware::NtOpenSection(const char16_t* name, std::uint32_t desired_access, std::uint32_t attributes,
                                    SectionHandle& section, NtStatus& result) {
  static const auto function = Find<NtOpenSectionFunction>(L"ntdll.dll", "NtOpenSection");
  if (function == nullptr) return kErrorProcNotFound;
  const std::size_t length = std::char_traits<char16_t>::length(name);
  CountedName counted{static_cast<USHORT>(length * 2), static_cast<USHORT>(length * 2 + 2),
                      const_cast<PWSTR>(AsWide(name))};
  ObjectAttributes object{sizeof(ObjectAttributes), nullptr, &counted, attributes, nullptr, nullptr};
  HANDLE opened = nullptr;
  result = function(&opened, desired_access, &object);
  if (result >= 0) section = opened;
  return kErrorSuccess;
}

Status Win32Firmware::MapViewOfSection(SectionHandle section, std::uint64_t offset, std::uint32_t size,
                                       SectionView& view) {
  static const auto function = Find<NtMapViewOfSectionFunction>(L"ntdll.dll", "NtMapViewOfSection");
  if (function == nullptr) return kErrorProcNotFound;
  PVOID base = nullptr;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  SIZE_T view_size = size;
  const LONG status =
      function(section, ::GetCurrentProcess(), &base, 0, size, &at, &view_size, kViewShare, 0, PAGE_READONLY);
  if (status < 0) return kErrorAccessDenied;
  view = base;
  return kErrorSuccess;
}

Status Win32Firmware::ReadView(SectionView view, std::uint32_t offset, void* buffer, std::uint32_t size) {
  // mingw has no structured exception handling; the kernel's copy answers a fault as a failure.
  SIZE_T read = 0;
  const auto* from = static_cast<const unsigned char*>(view) + offset;
  if (!::ReadProcessMemory(::GetCurrentProcess(), from, buffer, size, &read)) return ::GetLastError();
  return read == size ? kErrorSuccess : kErrorPartialCopy;
}

Status Win32Firmware::UnmapViewOfSection(SectionView view) {
  static const auto function = Find<NtUnmapViewOfSectionFunction>(L"ntdll.dll", "NtUnmapViewOfSection");
  if (function == nullptr) return kErrorProcNotFound;
  return function(::GetCurrentProcess(), const_cast<PVOID>(view)) >= 0 ? kErrorSuccess : kErrorInvalidParameter;
}

Status Win32Firmware::CloseSection(SectionHandle section) {
  return ::CloseHandle(section) ? kErrorSuccess : ::GetLastError();
}

}  // namespace vtx::platform::win32
