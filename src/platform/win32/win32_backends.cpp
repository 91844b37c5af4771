#include "platform/backends.h"
#include "platform/no_destructor.h"
#include "platform/win32/win32_hardware.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_locale.h"
#include "platform/win32/win32_modules.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_sync.h"
#include "platform/win32/win32_system_info.h"

namespace vtx::platform {

const Backends& RealBackends() {
  static NoDestructor<win32::Win32Modules> modules;
  static NoDestructor<win32::Win32Sync> sync;
  static NoDestructor<win32::Win32Registry> registry;
  static NoDestructor<win32::Win32Shell> shell;
  static NoDestructor<win32::Win32Processes> processes;
  static NoDestructor<win32::Win32SystemInfo> system_info;
  static NoDestructor<win32::Win32Files> files;
  static NoDestructor<win32::Win32Locale> locale;
  static NoDestructor<win32::Win32Devices> devices;
  static NoDestructor<win32::Win32SystemVolume> system_volume;
  static NoDestructor<win32::Win32Firmware> firmware;
  static NoDestructor<win32::Win32Services> services;
  static const Backends real{&modules.get(),   &sync.get(),          &registry.get(), &shell.get(),
                             &processes.get(), &system_info.get(),   &files.get(),    &locale.get(),
                             &devices.get(),   &system_volume.get(), &firmware.get(), &services.get()};
  return real;
}

}  // namespace vtx::platform
