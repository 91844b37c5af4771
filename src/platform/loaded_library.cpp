#include "platform/loaded_library.h"

namespace vtx::platform {

LoadedLibrary LoadLibraryByName(const char16_t* file_name, Status& status) {
  ModuleHandle module = nullptr;
  status = Current().modules->LoadLibraryW(file_name, module);
  return status == kErrorSuccess ? LoadedLibrary(module) : LoadedLibrary();
}

void* FindSymbol(const LoadedLibrary& library, const char* name, Status& status) {
  void* address = nullptr;
  status = Current().modules->GetProcAddress(library.get(), name, address);
  return status == kErrorSuccess ? address : nullptr;
}

}  // namespace vtx::platform
