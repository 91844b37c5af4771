#include "platform/backends.h"
#include "platform/no_destructor.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_locale.h"
#include "platform/posix/posix_modules.h"
#include "platform/posix/posix_sync.h"

namespace vtx::platform {

const Backends& RealBackends() {
  static NoDestructor<posix::PosixModules> modules;
  static NoDestructor<posix::PosixSync> sync;
  static NoDestructor<posix::PosixFiles> files;
  static NoDestructor<posix::PosixLocale> locale;
  static const Backends real{&modules.get(), &sync.get(), &files.get(), &locale.get()};
  return real;
}

}  // namespace vtx::platform
