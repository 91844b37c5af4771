#include "platform/posix/posix_shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/portable/environment_expansion.h"
#include "platform/portable/utf_strings.h"
#include "platform/posix/posix_errors.h"

namespace vtx::platform::posix {

HResult PosixShell::SHGetFolderPathW(int, std::uint32_t, char16_t*) { return HResultFromWin32(kErrorFileNotFound); }

Status PosixShell::ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                             std::uint32_t& length) {
  if (source == nullptr) return kErrorInvalidParameter;
  const std::u16string expanded =
      portable::ExpandEnvironmentReferences(source, [](std::u16string_view name) -> std::optional<std::u16string> {
        const char* value = std::getenv(portable::ToUtf8(name).c_str());
        if (value == nullptr) return std::nullopt;
        return portable::ToUtf16(value);
      });
  return portable::AnswerExpansion(expanded, destination, size, length);
}

Status PosixShell::GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) {
  if (path == nullptr || path[0] == 0) return kErrorPathNotFound;
  const std::string native = portable::ToUtf8(path);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0) return StatusFromErrno(errno);
  std::uint32_t found = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : 0;
  if (::access(native.c_str(), W_OK) != 0) found |= kFileAttributeReadonly;
  attributes = found != 0 ? found : kFileAttributeNormal;
  return kErrorSuccess;
}

}  // namespace vtx::platform::posix
