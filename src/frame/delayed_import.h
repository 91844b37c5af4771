#pragma once

#include <atomic>
#include <mutex>

#include "platform/error_codes.h"

namespace vtx::gamification::detail {

// One function that this library takes from a sibling library of the product only when it is
// first needed, so that this library loads and works without the sibling. Resolving loads the
// sibling from the folder of the binary this code is part of (by the full path of its Windows
// file name there, through the modules port; never by a search) and looks the symbol up; success
// is kept for the life of the process and the sibling stays loaded, like a delay-loaded import.
// A failure is not kept: the next call tries again, since the file may have appeared.
//
// Keep process-wide instances as function-local statics: the mutex is not constant-initialisable
// with every runtime.
class DelayedImport {
 public:
  DelayedImport(const char16_t* library_name, const char* symbol_name)
      : library_name_(library_name), symbol_name_(symbol_name) {}
  DelayedImport(const DelayedImport&) = delete;
  DelayedImport& operator=(const DelayedImport&) = delete;

  // The symbol's address, or null with `status` (kErrorModNotFound, kErrorProcNotFound, ...).
  void* Resolve(platform::Status& status);

  // The function, typed; null with `status` when it cannot be resolved.
  template <class Function>
  Function ResolveAs(platform::Status& status) {
    return reinterpret_cast<Function>(Resolve(status));
  }

  [[nodiscard]] const char16_t* library_name() const { return library_name_; }
  [[nodiscard]] const char* symbol_name() const { return symbol_name_; }

 private:
  const char16_t* library_name_;
  const char* symbol_name_;
  std::atomic<void*> address_{nullptr};
  std::mutex lock_;
};

}  // namespace vtx::gamification::detail
