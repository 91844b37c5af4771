#include "frame/delayed_import.h"

#include <string>

#include "platform/backends.h"
#include "platform/module_folder.h"

namespace vtx::gamification::detail {
namespace {

// An address inside the binary this code is linked into, which names that binary's folder.
const char kModuleAnchor = 0;

}  // namespace

void* DelayedImport::Resolve(platform::Status& status) {
  if (void* address = address_.load(std::memory_order_acquire)) {
    status = platform::kErrorSuccess;
    return address;
  }
  std::lock_guard guard(lock_);
  if (void* address = address_.load(std::memory_order_acquire)) {
    status = platform::kErrorSuccess;
    return address;
  }
  platform::ModulesPort& modules = *platform::Current().modules;
  // The sibling is the file beside this binary, by its full path: a load by name would take the
  // system's search order, which runs through the current folder, where anyone may have put a
  // library of that name. Without a folder of its own there is nothing to load.
  std::u16string path;
  status = platform::ModuleFolder(modules, &kModuleAnchor, path);
  if (status != platform::kErrorSuccess) return nullptr;
  path += library_name_;
  platform::ModuleHandle library = nullptr;
  status = modules.LoadLibraryW(path.c_str(), library);
  if (status != platform::kErrorSuccess) return nullptr;
  void* address = nullptr;
  status = modules.GetProcAddress(library, symbol_name_, address);
  if (status != platform::kErrorSuccess) {
    // Balances this attempt's load; a later attempt loads afresh.
    modules.FreeLibrary(library);
    return nullptr;
  }
  // The library's reference is never given back: the sibling stays for the life of the process.
  address_.store(address, std::memory_order_release);
  return address;
}

}  // namespace vtx::gamification::detail
