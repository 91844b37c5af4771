#include "platform/win32/beneath_check.h"

#include <string>
#include <vector>

namespace vtx::platform::win32 {
namespace {

// Windows Vista and later; Windows XP, which the product still runs on, has no file links, only
// junctions, which are looked for component by component there.
using GetFinalPathNameByHandleFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

GetFinalPathNameByHandleFunction FinalPathCall() {
  static const auto function = [] {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<GetFinalPathNameByHandleFunction>(
                                   reinterpret_cast<void*>(::GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
  }();
  return function;
}

// The handle's final path ("\\?\C:\dir\file"), empty when the system gives none.
std::wstring FinalPath(GetFinalPathNameByHandleFunction final_path, HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = final_path(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// Windows compares names without regard to case, by its own upper-case table.
bool SameName(std::wstring a, std::wstring b) {
  if (a.size() != b.size()) return false;
  ::CharUpperBuffW(a.data(), static_cast<DWORD>(a.size()));
  ::CharUpperBuffW(b.data(), static_cast<DWORD>(b.size()));
  return a == b;
}

bool IsReparsePoint(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool IsBeneath(HANDLE opened, const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::filesystem::path below = path.lexically_relative(folder);
  if (below.empty()) return false;
  for (const std::filesystem::path& part : below)
    if (part == L"." || part == L"..") return false;
  const GetFinalPathNameByHandleFunction final_path = FinalPathCall();
  if (final_path == nullptr) {
    std::filesystem::path at = folder;
    for (const std::filesystem::path& part : below)
      if (IsReparsePoint(at /= part)) return false;
    return true;
  }
  // The folder is opened for its attributes alone, and may be a link: the user chose it.
  const HANDLE root =
      ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (root == INVALID_HANDLE_VALUE) return false;
  const std::wstring root_path = WithoutTrailingSeparators(FinalPath(final_path, root));
  ::CloseHandle(root);
  const std::wstring file_path = FinalPath(final_path, opened);
  if (root_path.empty() || file_path.empty()) return false;
  return SameName(file_path, root_path + L"\\" + below.lexically_normal().make_preferred().native());
}

}  // namespace vtx::platform::win32
