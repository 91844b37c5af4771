#pragma once

#include "platform/shell_port.h"

namespace vtx::platform::posix {

// Linux has no shell folders (they answer "not found"). Environment references expand from the
// process environment, names matched exactly; file attributes come from stat().
class PosixShell final : public ShellPort {
 public:
  HResult SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) override;
  Status ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                   std::uint32_t& length) override;
  Status GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) override;
};

}  // namespace vtx::platform::posix
