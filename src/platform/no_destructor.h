#pragma once

#include <new>
#include <utility>

namespace vtx::platform {

// A value built in place and never destroyed, for process-wide objects that code running late
// in exit processing (the module's exit callbacks) may still use. It lives in the binary's own
// storage, so nothing stays behind on the heap when a library is unloaded.
template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace vtx::platform
