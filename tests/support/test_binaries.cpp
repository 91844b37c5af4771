/*
 * Finds the folder of the running executable by asking the system, not the working directory, and
 * builds paths of sibling programs from it.
 */
#include "test_binaries.h"

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vtx::test {

std::filesystem::path BinaryFolder() {
#ifdef _WIN32
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length equal to the buffer size means the path was cut, so the buffer doubles and the call
    // is repeated.
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    buffer.resize(buffer.size() * 2);
  }
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

std::filesystem::path BuiltProgram(std::string_view windows_name) {
  std::string name(windows_name);
#ifndef _WIN32
  constexpr std::string_view kSuffix = ".exe";
  if (name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    name.resize(name.size() - kSuffix.size());
#endif
  return BinaryFolder() / name;
}

}  // namespace vtx::test
