#include "platform/backends.h"
#include "platform/no_destructor.h"
#include "platform/posix/posix_modules.h"
#include "platform/posix/posix_sync.h"

namespace vtx::platform {

const Backends& RealBackends() {
  static NoDestructor<posix::PosixModules> modules;
  static NoDestructor<posix::PosixSync> sync;
  static const Backends real{&modules.get(), &sync.get()};
  return real;
}

}  // namespace vtx::platform
