#include "platform/backends.h"
#include "platform/no_destructor.h"
#include "platform/win32/win32_modules.h"
#include "platform/win32/win32_sync.h"

namespace vtx::platform {

const Backends& RealBackends() {
  static NoDestructor<win32::Win32Modules> modules;
  static NoDestructor<win32::Win32Sync> sync;
  static const Backends real{&modules.get(), &sync.get()};
  return real;
}

}  // namespace vtx::platform
