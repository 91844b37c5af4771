#include "platform/emulated/machine_links.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vtx::platform::emulated {

bool IsLink(const std::filesystem::path& path) {
#ifdef _WIN32
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
#endif
}

}  // namespace vtx::platform::emulated
