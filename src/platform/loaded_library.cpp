#include "platform/loaded_library.h"

#include <vector>

namespace vtx::platform {

LoadedLibrary LoadLibraryByName(const char16_t* file_name, Status& status) {
  ModuleHandle module = nullptr;
  status = Current().modules->LoadLibraryW(file_name, module);
  return status == kErrorSuccess ? LoadedLibrary(module) : LoadedLibrary();
}

std::string LibraryFileName(const LoadedLibrary& library, Status& status) {
  // Windows' longest path, in characters, and its NUL.
  constexpr std::uint32_t kLongestPath = 32768;
  std::vector<char> buffer(kLongestPath);
  std::uint32_t length = 0;
  status = Current().modules->GetModuleFileNameA(library.get(), buffer.data(), kLongestPath, length);
  if (status != kErrorSuccess || length >= kLongestPath) return {};
  return std::string(buffer.data(), length);
}

void* FindSymbol(const LoadedLibrary& library, const char* name, Status& status) {
  void* address = nullptr;
  status = Current().modules->GetProcAddress(library.get(), name, address);
  return status == kErrorSuccess ? address : nullptr;
}

}  // namespace vtx::platform
