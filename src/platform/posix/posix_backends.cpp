#include "platform/backends.h"
#include "platform/no_destructor.h"
#include "platform/posix/posix_hardware.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_locale.h"
#include "platform/posix/posix_modules.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/posix_sync.h"
#include "platform/posix/posix_system_info.h"

namespace vtx::platform {

const Backends& RealBackends() {
  static NoDestructor<posix::PosixModules> modules;
  static NoDestructor<posix::PosixSync> sync;
  static NoDestructor<posix::PosixRegistry> registry;
  static NoDestructor<posix::PosixShell> shell;
  static NoDestructor<posix::PosixProcesses> processes;
  static NoDestructor<posix::PosixSystemInfo> system_info;
  static NoDestructor<posix::PosixFiles> files;
  static NoDestructor<posix::PosixLocale> locale;
  static NoDestructor<posix::PosixDevices> devices;
  static NoDestructor<posix::PosixSystemVolume> system_volume;
  static NoDestructor<posix::PosixFirmware> firmware;
  static NoDestructor<posix::PosixServices> services;
  static const Backends real{&modules.get(),   &sync.get(),          &registry.get(), &shell.get(),
                             &processes.get(), &system_info.get(),   &files.get(),    &locale.get(),
                             &devices.get(),   &system_volume.get(), &firmware.get(), &services.get()};
  return real;
}

}  // namespace vtx::platform
