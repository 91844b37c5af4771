// environment.txt, settings.txt and system.txt: the variables the module expanded or took its
// common application data folder from, the engine language, and the Windows version,
// administrator rights, system directory, volume and disk, each made a value of its machine
// file's kind and written by that kind's writer.

#include <string>

#include "machine_files.h"
#include "platform/device_control_codes.h"
#include "platform/emulated/format/devices.h"
#include "platform/emulated/format/environment_text.h"
#include "platform/emulated/format/firmware.h"
#include "platform/emulated/format/settings_store.h"
#include "platform/emulated/format/system_text.h"
#include "platform/firmware_port.h"
#include "platform/portable/utf_strings.h"
#include "recording_hardware.h"
#include "translation/settings_library.h"

namespace vtx::inspect::capture {
namespace {

namespace format = platform::emulated::format;
using format::FolderEntries;
using platform::portable::ToUtf8;

constexpr char16_t kProgramDataVariable[] = u"ProgramData";
// A stored value the settings library reads as no number (13), and a store without the property
// (1168).
constexpr char16_t kNotANumber[] = u"unreadable: the settings library answered 13, the value is no number";
constexpr char16_t kStoreWithoutProperty[] = u"The settings library answered 1168: the store has no engine language.";

// substr stops at the end of a shorter text, so a text shorter than the prefix compares unequal
// instead of reading past its end.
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

format::EnvironmentText Environment(const Recording& recording, std::vector<std::string>& notes) {
  auto environment = recording.environment;
  const std::u16string program_data = LowerAscii(kProgramDataVariable);
  if (recording.common_app_data) {
    environment[program_data] = {kProgramDataVariable, *recording.common_app_data};
  } else if (environment.erase(program_data) != 0) {
    notes.push_back("not kept: the variable ProgramData, since the shell gave no common application data folder");
  }
  format::EnvironmentText text;
  for (const auto& [index, variable] : environment) text.variables.push_back({variable.first, variable.second});
  return text;
}

// The store answers again what the library answered: a value it could not read as a number,
// no such property and no store each have a form of their own.
std::optional<format::SettingsStore> Store(const Recording& recording, std::vector<std::string>& notes) {
  const std::u16string property(settings::kEngineLanguageProperty);
  if (recording.engine_language)
    return format::SettingsStore{{},
                                 {{property, platform::portable::ToUtf16(std::to_string(*recording.engine_language))}}};
  if (recording.engine_language_answer == settings::kPropertyInvalid)
    return format::SettingsStore{{}, {{property, kNotANumber}}};
  if (recording.engine_language_answer == settings::kPropertyMissing)
    return format::SettingsStore{{kStoreWithoutProperty}, {}};
  if (recording.engine_language_answer && *recording.engine_language_answer != settings::kStoreMissing)
    notes.push_back("not kept: the settings library answered error " +
                    std::to_string(*recording.engine_language_answer) +
                    " for the engine language; the machine answers 2 (no store)");
  return std::nullopt;
}

format::SystemText System(const Recording& recording, std::vector<std::string>& notes) {
  format::SystemText system;
  system.version = recording.windows_version;
  system.administrator = !RightsRefused(recording);
  if (recording.system_directory) {
    system.system_directory = recording.system_directory;
  } else if (recording.windows_version) {
    notes.push_back("not kept: the system gave no system directory; the machine answers its default one");
  }
  if (recording.system_volume) {
    if (StartsWith(*recording.system_volume, u"\\\\?\\Volume{"))
      system.system_volume = recording.system_volume;
    else
      notes.push_back("not kept: the system volume " + ToUtf8(*recording.system_volume) + " has no volume GUID path");
  }
  system.system_disk = SystemDisk(recording);
  return system;
}

}  // namespace

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<MachineFile> SettingsFiles(const Recording& recording, std::vector<std::string>& notes) {
  std::vector<MachineFile> files;
  for (FolderEntries part :
       {format::WriteEnvironmentText(Environment(recording, notes)),
        format::WriteSettingsStore(Store(recording, notes)), format::WriteSystemText(System(recording, notes))})
    files.insert(files.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  return files;
}

}  // namespace vtx::inspect::capture
