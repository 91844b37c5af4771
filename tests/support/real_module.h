#pragma once

#include <string>

#include <gamification/exports.h>

#include "frame/version_check.h"
#include "platform/loaded_library.h"

namespace vtx::test {

// The real module, loaded by its file name from beside the program and kept for the whole
// program, as a host keeps it. `create` is null when it could not be loaded.
struct RealModule {
  RealModule() {
    platform::Status status = platform::kErrorSuccess;
    library = platform::LoadLibraryByName(u"gamification.dll", status);
    create = reinterpret_cast<gamification::detail::CreateModuleFunction>(
        platform::FindSymbol(library, gamification::detail::kCreateModuleSymbol, status));
    if (create != nullptr) file_name = ifc::ModuleFileName(reinterpret_cast<const void*>(create));
  }
  platform::LoadedLibrary library;
  gamification::detail::CreateModuleFunction create = nullptr;
  std::string file_name;
};

inline const RealModule& LoadedModule() {
  static const RealModule module;
  return module;
}

}  // namespace vtx::test
