#include "platform/module_folder.h"

#include <vector>

namespace vtx::platform {

Status ModuleFolder(ModulesPort& modules, const void* address, std::u16string& folder) {
  ModuleHandle module = nullptr;
  if (const Status status = modules.GetModuleHandleExW(
          kGetModuleHandleExFlagFromAddress | kGetModuleHandleExFlagUnchangedRefcount, address, module))
    return status;
  // Windows' longest path, in characters, and its NUL.
  constexpr std::uint32_t kLongestPath = 32768;
  std::vector<char16_t> buffer(kLongestPath);
  std::uint32_t length = 0;
  if (const Status status = modules.GetModuleFileNameW(module, buffer.data(), kLongestPath, length)) return status;
  if (length >= kLongestPath) return kErrorInsufficientBuffer;
  const std::u16string file_name(buffer.data(), length);
  const std::size_t separator = file_name.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return kErrorPathNotFound;
  folder = file_name.substr(0, separator + 1);
  return kErrorSuccess;
}

}  // namespace vtx::platform
