#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/error_codes.h"

namespace vtx::inspect::capture {

using Bytes = std::vector<std::uint8_t>;

// A registry value exactly as the system answered it.
struct RegistryValue {
  std::u16string name;  // as asked; empty is the key's default value
  std::uint32_t type = 0;
  Bytes data;
};

// A key that opened, under the name an emulated machine's registry file gives it: the 32-bit
// view's redirection applied, so that the machine reaches it as the system did.
struct RegistryKey {
  std::u16string path;                             // "HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\..."
  std::map<std::u16string, RegistryValue> values;  // by name in ASCII lower case
};

// A file or folder of a drive the module's code reached, under its Windows path.
struct DriveEntry {
  std::u16string path;  // "C:\Program Files\Vantor\setup\setup.ini", resolved
  bool folder = false;
  Bytes bytes;
};

// One open of a device and one request to it.
struct DeviceOpen {
  std::uint32_t access = 0;
  platform::Status status = 0;
};
struct DeviceRequest {
  std::uint32_t code = 0;
  Bytes input;
  std::uint32_t output_size = 0;
  platform::Status status = 0;
  Bytes output;  // the bytes returned
};
struct Device {
  std::vector<DeviceOpen> opens;
  std::vector<DeviceRequest> requests;
};

// The identity driver's service, as the service manager answered for it.
struct IdentityService {
  platform::Status open = 0;
  std::optional<platform::Status> start;
};

// Everything the module's code read through the platform layer while the capture ran, as the
// system answered it. The recorders fill it from the one thread that runs the readers.
struct Recording {
  std::map<std::u16string, RegistryKey> registry;                                   // by path in ASCII lower case
  std::map<std::u16string, DriveEntry> drives;                                      // by path in ASCII lower case
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> environment;  // lower name: name, value
  std::optional<std::u16string> common_app_data;                                    // the shell's answer
  std::optional<std::uint32_t> windows_version;
  std::optional<std::u16string> system_directory;
  std::optional<std::u16string> system_volume;            // "\\?\Volume{...}\"
  std::map<std::u16string, Device> devices;               // by name without prefix and colons, in ASCII lower case
  std::map<std::u16string, std::u16string> device_names;  // lower name: name as opened
  std::optional<Bytes> firmware_table;                    // GetSystemFirmwareTable('RSMB', 0)
  std::optional<platform::Status> firmware_table_error;
  std::optional<std::int32_t> physical_memory_open;  // NtOpenSection's NTSTATUS
  std::map<std::uint64_t, Bytes> physical_memory;    // the bytes read, by physical address
  std::optional<IdentityService> identity_service;
  std::optional<std::int32_t> engine_language;          // the locale id the settings library gave, when it gave one
  std::optional<std::uint32_t> engine_language_answer;  // what it answered; nothing without the library
  std::vector<std::string> notes;                       // what a machine folder cannot hold
};

// ASCII lower case, as the machine compares names.
std::u16string LowerAscii(std::u16string_view text);

}  // namespace vtx::inspect::capture
