#pragma once

#include <string>

#include "platform/backends.h"
#include "platform/unique_resource.h"

namespace vtx::platform {

struct LoadedLibraryTraits {
  using handle_type = ModuleHandle;
  static handle_type invalid() noexcept { return nullptr; }
  static void close(handle_type module) noexcept { Current().modules->FreeLibrary(module); }
};

// A library loaded at run time, freed at the end of the scope.
using LoadedLibrary = unique_resource<LoadedLibraryTraits>;

// Loads `file_name` through the current modules port; `status` tells why when it answers an
// empty LoadedLibrary.
LoadedLibrary LoadLibraryByName(const char16_t* file_name, Status& status);

// The file the library was loaded from, as the system's narrow calls name it (empty, with
// `status`, when the system does not say).
std::string LibraryFileName(const LoadedLibrary& library, Status& status);

// The symbol's address, or null (with `status`) when the library has none of that name.
void* FindSymbol(const LoadedLibrary& library, const char* name, Status& status);

}  // namespace vtx::platform
