#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_version.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform {
namespace {

// The string table of US English, Unicode, which the project's resources hold; looked for when
// the file names no translation of its own.
constexpr wchar_t kDefaultStringTable[] = L"040904B0";

FileVersion Problem(std::string problem) {
  FileVersion answer;
  answer.problem = std::move(problem);
  return answer;
}

std::string ErrorText(const char* what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

std::wstring Wide(const std::string& narrow) {
  const int size = ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), size);
  return wide;
}

std::optional<std::string> ProductVersionString(const std::vector<std::byte>& data) {
  std::wstring table = kDefaultStringTable;
  void* found = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &found, &length) && found != nullptr &&
      length >= 2 * sizeof(WORD)) {
    const WORD* pair = static_cast<const WORD*>(found);
    wchar_t name[9] = {};
    std::swprintf(name, 9, L"%04X%04X", pair[0], pair[1]);
    table = name;
  }
  const std::wstring key = L"\\StringFileInfo\\" + table + L"\\ProductVersion";
  if (!::VerQueryValueW(data.data(), key.c_str(), &found, &length) || found == nullptr) return std::nullopt;
  // The length counts characters, with the NUL or without it depending on who wrote the file.
  std::u16string text(static_cast<const char16_t*>(found), length);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  if (text.empty()) return std::nullopt;
  return portable::ToUtf8(text);
}

}  // namespace

FileVersion ReadFileVersion(const std::string& path) {
  const std::wstring file = Wide(path);
  if (file.empty()) return Problem("no file name");
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_RESOURCE_DATA_NOT_FOUND || error == ERROR_RESOURCE_TYPE_NOT_FOUND ||
        error == ERROR_RESOURCE_NAME_NOT_FOUND)
      return Problem("no version resource");
    return Problem(ErrorText("cannot read the version resource", error));
  }
  std::vector<std::byte> data(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
    return Problem(ErrorText("cannot read the version resource", ::GetLastError()));

  FileVersion answer;
  answer.text = ProductVersionString(data);
  if (answer.text) return answer;
  void* found = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(data.data(), L"\\", &found, &length) && found != nullptr && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    answer.text = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                  std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                  std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
    return answer;
  }
  return Problem("the version resource has no version");
}

}  // namespace vtx::platform
