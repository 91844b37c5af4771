// environment.txt, settings.txt and system.txt: the variables the module expanded or took its
// common application data folder from, the engine language, and the Windows version,
// administrator rights, system directory, volume and disk.

#include <string>

#include "machine_files.h"
#include "platform/device_control_codes.h"
#include "platform/emulated/format/devices.h"
#include "platform/emulated/format/firmware.h"
#include "platform/firmware_port.h"
#include "platform/portable/utf_strings.h"
#include "recording_hardware.h"
#include "translation/settings_library.h"

namespace vtx::inspect::capture {
namespace {

using platform::portable::ToUtf8;

constexpr char16_t kProgramDataVariable[] = u"ProgramData";
// A stored value the settings library reads as no number (13), and a store without the property
// (1168).
constexpr char kNotANumber[] = "unreadable: the settings library answered 13, the value is no number";
constexpr char kStoreWithoutProperty[] = "; The settings library answered 1168: the store has no engine language.\n";

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Whether the system refused the module administrator rights: a device that opened without
// access rights refused them, or physical memory was denied on a Windows that offers it.
bool RightsRefused(const Recording& recording) {
  for (const auto& [name, device] : recording.devices) {
    bool plain_open = false, denied_with_rights = false;
    for (const DeviceOpen& open : device.opens) {
      if (open.access == 0 && open.status == platform::kErrorSuccess) plain_open = true;
      if (open.access != 0 && open.status == platform::kErrorAccessDenied) denied_with_rights = true;
    }
    if (plain_open && denied_with_rights) return true;
  }
  const std::uint32_t major = recording.windows_version.value_or(0) & 0xFF;
  return recording.physical_memory_open == platform::kStatusAccessDenied && major != 0 &&
         major < platform::emulated::format::kFirstWindowsMajorWithoutPhysicalMemory;
}

// The disk number the system volume answered.
std::optional<std::uint32_t> SystemDisk(const Recording& recording) {
  if (!recording.system_volume) return std::nullopt;
  std::u16string name = *recording.system_volume;
  if (!name.empty() && name.back() == u'\\') name.pop_back();
  const auto found = recording.devices.find(LowerAscii(platform::emulated::format::DeviceFolderName(name)));
  if (found == recording.devices.end()) return std::nullopt;
  for (const DeviceRequest& request : found->second.requests)
    if (request.code == platform::kIoctlStorageGetDeviceNumber && request.status == platform::kErrorSuccess &&
        request.output.size() >= 8)
      return static_cast<std::uint32_t>(request.output[4]) | static_cast<std::uint32_t>(request.output[5]) << 8 |
             static_cast<std::uint32_t>(request.output[6]) << 16 | static_cast<std::uint32_t>(request.output[7]) << 24;
  return std::nullopt;
}

}  // namespace

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<MachineFile> SettingsFiles(const Recording& recording, std::vector<std::string>& notes) {
  std::vector<MachineFile> files;

  auto environment = recording.environment;
  const std::u16string program_data = LowerAscii(kProgramDataVariable);
  if (recording.common_app_data) {
    environment[program_data] = {kProgramDataVariable, *recording.common_app_data};
  } else if (environment.erase(program_data) != 0) {
    notes.push_back("not kept: the variable ProgramData, since the shell gave no common application data folder");
  }
  if (!environment.empty()) {
    std::string text;
    for (const auto& [index, variable] : environment)
      text += ToUtf8(variable.first) + "=" + ToUtf8(variable.second) + "\n";
    files.push_back({"environment.txt", false, TextBytes(text)});
  }

  // The store answers again what the library answered: a value it could not read as a number,
  // no such property and no store each have a form of their own.
  const std::string property = ToUtf8(settings::kEngineLanguageProperty);
  if (recording.engine_language) {
    files.push_back(
        {"settings.txt", false, TextBytes(property + "=" + std::to_string(*recording.engine_language) + "\n")});
  } else if (recording.engine_language_answer == settings::kPropertyInvalid) {
    files.push_back({"settings.txt", false, TextBytes(property + "=" + kNotANumber + "\n")});
  } else if (recording.engine_language_answer == settings::kPropertyMissing) {
    files.push_back({"settings.txt", false, TextBytes(kStoreWithoutProperty)});
  } else if (recording.engine_language_answer && *recording.engine_language_answer != settings::kStoreMissing) {
    notes.push_back("not kept: the settings library answered error " +
                    std::to_string(*recording.engine_language_answer) +
                    " for the engine language; the machine answers 2 (no store)");
  }

  std::string system;
  if (recording.windows_version) {
    const std::uint32_t version = *recording.windows_version;
    system += "WindowsVersion=" + std::to_string(version & 0xFF) + "." + std::to_string(version >> 8 & 0xFF) + "." +
              std::to_string(version >> 16) + "\n";
  }
  system += std::string("Administrator=") + (RightsRefused(recording) ? "no" : "yes") + "\n";
  if (recording.system_directory) {
    system += "SystemDirectory=" + ToUtf8(*recording.system_directory) + "\n";
  } else if (recording.windows_version) {
    notes.push_back("not kept: the system gave no system directory; the machine answers its default one");
  }
  if (recording.system_volume) {
    if (StartsWith(*recording.system_volume, u"\\\\?\\Volume{"))
      system += "SystemVolume=" + ToUtf8(*recording.system_volume) + "\n";
    else
      notes.push_back("not kept: the system volume " + ToUtf8(*recording.system_volume) + " has no volume GUID path");
  }
  if (const std::optional<std::uint32_t> disk = SystemDisk(recording))
    system += "SystemDisk=" + std::to_string(*disk) + "\n";
  files.push_back({"system.txt", false, TextBytes(system)});
  return files;
}

}  // namespace vtx::inspect::capture
