#pragma once

#include "platform/modules_port.h"

namespace vtx::platform::posix {

// Modules through the dynamic linker. A module handle is the library's link map (what dlopen
// answers with glibc, and what dladdr1 reports for an address), so one handle serves the file
// name query and symbol lookup alike. Windows file names map to Linux ones (LinuxLibraryName);
// a bare name is looked for beside the executable first, as Windows does, then where the
// dynamic linker looks.
class PosixModules final : public ModulesPort {
 public:
  Status GetModuleHandleExW(std::uint32_t flags, const void* address, ModuleHandle& module) override;
  Status GetModuleFileNameA(ModuleHandle module, char* buffer, std::uint32_t size, std::uint32_t& length) override;
  Status GetModuleFileNameW(ModuleHandle module, char16_t* buffer, std::uint32_t size, std::uint32_t& length) override;
  Status LoadLibraryW(const char16_t* file_name, ModuleHandle& module) override;
  Status GetProcAddress(ModuleHandle module, const char* name, void*& address) override;
  Status FreeLibrary(ModuleHandle module) override;
};

}  // namespace vtx::platform::posix
