#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

// A loaded library, as the system names it (an HMODULE on Windows). Null names the host's
// executable where the system call allows it.
using ModuleHandle = void*;

// GetModuleHandleExW flags the module uses.
inline constexpr std::uint32_t kGetModuleHandleExFlagUnchangedRefcount = 0x2;
inline constexpr std::uint32_t kGetModuleHandleExFlagFromAddress = 0x4;

// Module queries and run-time linking, in the terms of the Windows calls of the same names.
class ModulesPort {
 public:
  virtual ~ModulesPort() = default;

  // The module that holds `address` (only with kGetModuleHandleExFlagFromAddress, and without
  // taking a reference: kGetModuleHandleExFlagUnchangedRefcount). `module` is untouched on
  // failure.
  virtual Status GetModuleHandleExW(std::uint32_t flags, const void* address, ModuleHandle& module) = 0;

  // The module's file name as narrow text, as GetModuleFileNameA writes it: at most size - 1
  // characters and a NUL. `length` receives the characters written without the NUL, or `size`
  // with kErrorInsufficientBuffer when the name was cut.
  virtual Status GetModuleFileNameA(ModuleHandle module, char* buffer, std::uint32_t size, std::uint32_t& length) = 0;

  // The same name as wide text, as GetModuleFileNameW writes it, by the same rules.
  virtual Status GetModuleFileNameW(ModuleHandle module, char16_t* buffer, std::uint32_t size,
                                    std::uint32_t& length) = 0;

  // Loads a library by its Windows file name ("x.dll"), or by a full path ("C:\dir\x.dll"):
  // then that file and no other, with the libraries it needs looked for in its folder first
  // (LoadLibraryExW with LOAD_WITH_ALTERED_SEARCH_PATH, which Windows XP has too). Backends for
  // other systems map the name to their own convention, and where an installed tree keeps the
  // libraries apart from the programs, take a library missing beside the program from the
  // programs' library folder (platform/install_layout.h). `module` is untouched on failure:
  // kErrorModNotFound when the file, or a library it needs, is missing; kErrorBadExeFormat when
  // the file found is no library for this process (a text file named x.dll, a library of another
  // word size).
  virtual Status LoadLibraryW(const char16_t* file_name, ModuleHandle& module) = 0;

  // `address` is untouched on failure (kErrorProcNotFound).
  virtual Status GetProcAddress(ModuleHandle module, const char* name, void*& address) = 0;

  virtual Status FreeLibrary(ModuleHandle module) = 0;
};

}  // namespace vtx::platform
