#include "platform/emulated/machine_system.h"

#include "platform/emulated/machine_settings.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {

MachineSystem MachineSystem::Load(MachineFileReader& files) {
  const MachineSettings settings =
      MachineSettings::Load(files, files.folder() / kSystemFileName,
                            {"WindowsVersion", "Administrator", "SystemDirectory", "SystemVolume", "SystemDisk"});
  MachineSystem system;
  if (const auto version = settings.Text("WindowsVersion")) {
    const std::optional<std::uint32_t> parsed = ParseWindowsVersion(*version);
    if (!parsed) settings.Refuse("WindowsVersion", "WindowsVersion needs the form MAJOR.MINOR or MAJOR.MINOR.BUILD");
    system.version = *parsed;
  }
  system.administrator = settings.Flag("Administrator", true);
  if (const auto directory = settings.Text("SystemDirectory")) {
    if (directory->size() < 3 || (*directory)[1] != ':' || (*directory)[2] != '\\')
      settings.Refuse("SystemDirectory", "SystemDirectory needs an absolute path such as C:\\Windows\\system32");
    system.system_directory = portable::ToUtf16(*directory);
  }
  if (const auto volume = settings.Text("SystemVolume")) {
    if (!volume->starts_with("\\\\?\\Volume{") || !volume->ends_with("}\\"))
      settings.Refuse("SystemVolume", "SystemVolume needs the form \\\\?\\Volume{GUID}\\");
    system.system_volume = portable::ToUtf16(*volume);
  }
  system.system_disk = settings.Number("SystemDisk", 0);
  return system;
}

}  // namespace vtx::platform::emulated
