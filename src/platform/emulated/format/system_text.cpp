#include "platform/emulated/format/system_text.h"

#include "platform/emulated/machine_settings.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated::format {

SystemText ReadSystemText(MachineFileReader& files) {
  const MachineSettings settings =
      MachineSettings::Load(files, files.folder() / kSystemFileName,
                            {"WindowsVersion", "Administrator", "SystemDirectory", "SystemVolume", "SystemDisk"});
  SystemText system;
  if (const auto version = settings.Text("WindowsVersion")) {
    const std::optional<std::uint32_t> parsed = ParseWindowsVersion(*version);
    if (!parsed) settings.Refuse("WindowsVersion", "WindowsVersion needs the form MAJOR.MINOR or MAJOR.MINOR.BUILD");
    system.version = *parsed;
  }
  if (settings.Has("Administrator")) system.administrator = settings.Flag("Administrator", true);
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
  if (settings.Has("SystemDisk")) system.system_disk = settings.Number("SystemDisk", 0);
  return system;
}

FolderEntries WriteSystemText(const SystemText& system) {
  std::string text;
  if (system.version) {
    const std::uint32_t version = *system.version;
    text += "WindowsVersion=" + std::to_string(version & 0xFF) + "." + std::to_string(version >> 8 & 0xFF) + "." +
            std::to_string(version >> 16) + "\n";
  }
  if (system.administrator) text += std::string("Administrator=") + (*system.administrator ? "yes" : "no") + "\n";
  if (system.system_directory) text += "SystemDirectory=" + portable::ToUtf8(*system.system_directory) + "\n";
  if (system.system_volume) text += "SystemVolume=" + portable::ToUtf8(*system.system_volume) + "\n";
  if (system.system_disk) text += "SystemDisk=" + std::to_string(*system.system_disk) + "\n";
  return {{portable::ToUtf8(kSystemFileName), false, {text.begin(), text.end()}}};
}

}  // namespace vtx::platform::emulated::format
