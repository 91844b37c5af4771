#include "frame/delayed_import.h"

#include "platform/backends.h"

namespace vtx::gamification::detail {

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
  platform::ModuleHandle library = nullptr;
  status = modules.LoadLibraryW(library_name_, library);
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
