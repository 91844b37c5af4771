#include "platform/emulated/device_replies.h"

#include <charconv>
#include <system_error>

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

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

}  // namespace

std::string DeviceReplies::DeviceName(const std::u16string& path) {
  std::u16string name = path;
  if (name.starts_with(u"\\\\.\\") || name.starts_with(u"\\\\?\\")) name.erase(0, 4);
  std::erase(name, u':');
  return Folded(portable::ToUtf8(name));
}

DeviceReplies DeviceReplies::Load(MachineFileReader& files) {
  DeviceReplies replies;
  const std::filesystem::path devices = files.folder() / kDevicesFolderName;
  std::error_code error;
  if (!std::filesystem::is_directory(devices, error)) return replies;
  for (const auto& device : std::filesystem::directory_iterator(devices, error)) {
    if (!device.is_directory()) throw MachineError(device.path(), 0, "a device is a folder named by the device");
    Device& entry = replies.devices_[Folded(device.path().filename().string())];
    for (const auto& file : std::filesystem::directory_iterator(device.path(), error)) {
      const std::string stem = file.path().stem().string();
      const std::string extension = Folded(file.path().extension().string());
      if (Folded(stem) == "open" && extension == ".error") {
        entry.open_error = ReadError(files, file.path());
        continue;
      }
      std::uint32_t code = 0;
      const auto [end, parse_error] = std::from_chars(stem.data(), stem.data() + stem.size(), code, 16);
      if (stem.empty() || parse_error != std::errc() || end != stem.data() + stem.size() ||
          (extension != ".bin" && extension != ".error"))
        throw MachineError(file.path(), 0,
                           "a device reply is CODE.bin or CODE.error (CODE the control code in hexadecimal), or "
                           "open.error");
      Reply& reply = entry.replies[code];
      if (extension == ".bin") {
        reply.bytes = files.Read(file.path()).value_or(std::vector<std::uint8_t>());
        reply.has_bytes = true;
      } else {
        reply.error = ReadError(files, file.path());
      }
    }
  }
  if (error) throw MachineError(devices, 0, "cannot be read: " + error.message());
  return replies;
}

bool DeviceReplies::Knows(const std::string& device) const { return devices_.count(device) != 0; }

std::optional<Status> DeviceReplies::OpenError(const std::string& device) const {
  const auto found = devices_.find(device);
  return found != devices_.end() ? found->second.open_error : std::nullopt;
}

const DeviceReplies::Reply* DeviceReplies::Find(const std::string& device, std::uint32_t control_code) const {
  const auto found = devices_.find(device);
  if (found == devices_.end()) return nullptr;
  const auto reply = found->second.replies.find(control_code);
  return reply != found->second.replies.end() ? &reply->second : nullptr;
}

}  // namespace vtx::platform::emulated
