#pragma once

#include "platform/shell_port.h"

namespace vtx::platform::win32 {

class Win32Shell final : public ShellPort {
 public:
  HResult SHGetFolderPathW(int csidl, std::uint32_t flags, char16_t* path) override;
  Status ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                   std::uint32_t& length) override;
  Status GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) override;
};

}  // namespace vtx::platform::win32
