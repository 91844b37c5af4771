#include "platform/emulated/machine_system.h"

#include "platform/emulated/format/system_text.h"

namespace vtx::platform::emulated {

MachineSystem MachineSystem::Load(MachineFileReader& files) {
  const format::SystemText text = format::ReadSystemText(files);
  MachineSystem system;
  system.version = text.version.value_or(system.version);
  system.administrator = text.administrator.value_or(system.administrator);
  system.system_directory = text.system_directory.value_or(system.system_directory);
  system.system_volume = text.system_volume;
  system.system_disk = text.system_disk.value_or(system.system_disk);
  return system;
}

}  // namespace vtx::platform::emulated
