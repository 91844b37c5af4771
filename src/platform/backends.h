#pragma once

#include "platform/devices_port.h"
#include "platform/files_port.h"
#include "platform/firmware_port.h"
#include "platform/locale_port.h"
#include "platform/modules_port.h"
#include "platform/processes_port.h"
#include "platform/registry_port.h"
#include "platform/services_port.h"
#include "platform/shell_port.h"
#include "platform/sync_port.h"
#include "platform/system_info_port.h"
#include "platform/system_volume_port.h"

namespace vtx::platform {

// The set of ports through which the module reaches the system.
struct Backends {
  ModulesPort* modules = nullptr;
  SyncPort* sync = nullptr;
  RegistryPort* registry = nullptr;
  ShellPort* shell = nullptr;
  ProcessesPort* processes = nullptr;
  SystemInfoPort* system_info = nullptr;
  FilesPort* files = nullptr;
  LocalePort* locale = nullptr;
  DevicesPort* devices = nullptr;
  SystemVolumePort* system_volume = nullptr;
  FirmwarePort* firmware = nullptr;
  ServicesPort* services = nullptr;
};

// The real system of this platform. The objects live for the whole process.
const Backends& RealBackends();

// The set used while no ScopedBackends is active: in builds with emulation, the emulated machine
// that the environment setting GAMIFICATION_MACHINE names, when it is set; otherwise the real
// one. The setting is read on the first call; a machine that cannot be loaded throws
// emulated::MachineError from that call, and the next call tries again.
const Backends& DefaultBackends();

// The process-wide current set: the default one unless a ScopedBackends is active.
const Backends& Current();

// Installs another set of backends (a fake for one port, or a whole emulated machine) for the
// life of this object and puts the previous set back at its end. Ports left null in `backends`
// keep the current ones; a set without null ports is installed without asking for the current
// one, so that it never chooses the default set. Scopes nest; they are meant for tests and for
// start-up, not for switching while other threads use the ports.
class ScopedBackends {
 public:
  explicit ScopedBackends(const Backends& backends);
  ScopedBackends(const ScopedBackends&) = delete;
  ScopedBackends& operator=(const ScopedBackends&) = delete;
  ~ScopedBackends();

 private:
  Backends installed_;
  const Backends* previous_;
};

}  // namespace vtx::platform
