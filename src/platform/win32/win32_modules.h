#pragma once

#include "platform/modules_port.h"

namespace vtx::platform::win32 {

class Win32Modules final : public ModulesPort {
 public:
  Status GetModuleHandleExW(std::uint32_t flags, const void* address, ModuleHandle& module) override;
  Status GetModuleFileNameA(ModuleHandle module, char* buffer, std::uint32_t size, std::uint32_t& length) override;
  Status GetModuleFileNameW(ModuleHandle module, char16_t* buffer, std::uint32_t size, std::uint32_t& length) override;
  Status LoadLibraryW(const char16_t* file_name, ModuleHandle& module) override;
  Status GetProcAddress(ModuleHandle module, const char* name, void*& address) override;
  Status FreeLibrary(ModuleHandle module) override;
};

}  // namespace vtx::platform::win32
