#include "platform/emulated/format/devices.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/emulated/machine_error.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated::format {
namespace {

constexpr char kOpenErrorFileName[] = "open.error";

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

Status ReadError(MachineFileReader& files, const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = files.Read(file).value_or(std::vector<std::uint8_t>());
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::uint32_t error = 0;
  const auto [end, parse_error] = std::from_chars(text.data(), text.data() + text.size(), error);
  if (text.empty() || parse_error != std::errc() || end != text.data() + text.size() || error == 0)
    throw MachineError(file, 1, "an error file holds one non-zero decimal Win32 error code");
  return error;
}

std::vector<std::uint8_t> ErrorText(Status error) {
  const std::string text = std::to_string(error) + "\n";
  return {text.begin(), text.end()};
}

std::string CodeName(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
  return text;
}

void ReadDeviceFile(MachineFileReader& files, const std::filesystem::path& file, Device& device) {
  const std::string stem = file.stem().string();
  const std::string extension = Folded(file.extension().string());
  if (Folded(stem) == "open" && extension == ".error") {
    device.open_error = ReadError(files, file);
    return;
  }
  std::uint32_t code = 0;
  const auto [end, parse_error] = std::from_chars(stem.data(), stem.data() + stem.size(), code, 16);
  if (stem.empty() || parse_error != std::errc() || end != stem.data() + stem.size() ||
      (extension != ".bin" && extension != ".error"))
    throw MachineError(file, 0,
                       "a device reply is CODE.bin or CODE.error (CODE the control code in hexadecimal), or "
                       "open.error");
  DeviceReply& reply = device.replies[code];
  // Of CODE.bin and CODE.error together the bytes answer.
  if (extension == ".bin") {
    reply.bytes = files.Read(file).value_or(std::vector<std::uint8_t>());
    reply.error = kErrorSuccess;
  } else {
    const Status status = ReadError(files, file);
    if (!reply.bytes) reply.error = status;
  }
}

}  // namespace

std::u16string DeviceFolderName(std::u16string_view path) {
  for (const std::u16string_view prefix : {std::u16string_view(u"\\\\.\\"), std::u16string_view(u"\\\\?\\")})
    if (path.substr(0, prefix.size()) == prefix) {
      path.remove_prefix(prefix.size());
      break;
    }
  std::u16string name;
  for (const char16_t c : path)
    if (c != u':') name += c;
  return name;
}

std::string DeviceKey(std::string_view name) { return Folded(std::string(name)); }

std::string DeviceKeyOfPath(std::u16string_view path) { return DeviceKey(portable::ToUtf8(DeviceFolderName(path))); }

Devices ReadDevices(MachineFileReader& files) {
  Devices devices;
  const std::filesystem::path folder = files.folder() / kDevicesFolderName;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return devices;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_directory()) throw MachineError(entry.path(), 0, "a device is a folder named by the device");
    const std::string name = portable::ToUtf8(entry.path().filename().u16string());
    Device& device = devices[DeviceKey(name)];
    if (device.name.empty()) device.name = name;
    for (const auto& file : std::filesystem::directory_iterator(entry.path(), error))
      ReadDeviceFile(files, file.path(), device);
  }
  if (error) throw MachineError(folder, 0, "cannot be read: " + error.message());
  return devices;
}

FolderEntries WriteDevices(const Devices& devices) {
  FolderEntries entries;
  for (const auto& [key, device] : devices) {
    const std::string folder = portable::ToUtf8(kDevicesFolderName) + "/" + device.name;
    entries.push_back({folder, true, {}});
    if (device.open_error) entries.push_back({folder + "/" + kOpenErrorFileName, false, ErrorText(*device.open_error)});
    for (const auto& [code, reply] : device.replies) {
      if (reply.bytes)
        entries.push_back({folder + "/" + CodeName(code) + ".bin", false, *reply.bytes});
      else
        entries.push_back({folder + "/" + CodeName(code) + ".error", false, ErrorText(reply.error)});
    }
  }
  return entries;
}

}  // namespace vtx::platform::emulated::format
