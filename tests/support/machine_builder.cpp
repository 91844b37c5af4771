#include "machine_builder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/emulated/reg_file.h"
#include "platform/portable/utf_strings.h"
#include "test_binaries.h"

namespace vtx::test {
namespace {

namespace fs = std::filesystem;
using platform::portable::ToUtf16;
using platform::portable::ToUtf8;

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
    if (i != 0) text += ',';
    // Long lists continue on the next line, as the registry editor writes them.
    if (i != 0 && i % 24 == 0) text += "\\\r\n  ";
    text += byte;
  }
  return text;
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::vector<std::uint8_t> Utf16Bytes(std::string_view text, int nul_units) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : ToUtf16(text)) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  for (int i = 0; i < nul_units; ++i) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

MachineBuilder::MachineBuilder()
    : folder_("machine"), registry_(ToUtf8(platform::emulated::kRegFileHeader) + "\r\n\r\n") {}

void MachineBuilder::AddValueLine(std::string_view key, std::string line) {
  registry_ += '[';
  registry_ += key;
  registry_ += "]\r\n";
  registry_ += line;
  registry_ += "\r\n\r\n";
}

MachineBuilder& MachineBuilder::String(std::string_view key, std::string_view name, std::string_view value) {
  AddValueLine(key, Quoted(name) + "=" + Quoted(value));
  return *this;
}

MachineBuilder& MachineBuilder::ExpandString(std::string_view key, std::string_view name, std::string_view value) {
  AddValueLine(key, Quoted(name) + "=hex(2):" + HexBytes(Utf16Bytes(value)));
  return *this;
}

MachineBuilder& MachineBuilder::Dword(std::string_view key, std::string_view name, std::uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
  AddValueLine(key, Quoted(name) + "=dword:" + digits);
  return *this;
}

MachineBuilder& MachineBuilder::Value(std::string_view key, std::string_view name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& bytes) {
  char type_digits[16];
  std::snprintf(type_digits, sizeof type_digits, "%x", static_cast<unsigned>(type));
  AddValueLine(key, Quoted(name) + "=hex(" + type_digits + "):" + HexBytes(bytes));
  return *this;
}

MachineBuilder& MachineBuilder::RegistryLines(std::string_view lines) {
  registry_ += lines;
  registry_ += "\r\n";
  return *this;
}

MachineBuilder& MachineBuilder::Environment(std::string_view name, std::string_view value) {
  environment_ += std::string(name) + "=" + std::string(value) + "\n";
  return *this;
}

fs::path MachineBuilder::HostPath(std::string_view machine_path) const {
  if (machine_path.size() < 2 || machine_path[1] != ':') throw std::invalid_argument("not a machine path");
  const char letter = static_cast<char>(machine_path[0] | 0x20);
  fs::path path = folder() / "drives" / std::string(1, letter);
  std::string_view rest = machine_path.substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, separator);
    if (!name.empty()) path /= fs::path(ToUtf16(name));
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return path;
}

MachineBuilder& MachineBuilder::File(std::string_view machine_path, std::string_view content) {
  WriteBytes(HostPath(machine_path), content);
  return *this;
}

MachineBuilder& MachineBuilder::Folder(std::string_view machine_path) {
  fs::create_directories(HostPath(machine_path));
  return *this;
}

MachineBuilder& MachineBuilder::Installer(std::string_view setup_folder, InstallerVariant variant,
                                          std::string_view state) {
  const fs::path folder = HostPath(setup_folder);
  fs::create_directories(folder);
  // Under either name the machine might hold it by.
  for (const char* name : {"provo.exe", "provo"}) {
    const fs::path script = folder / name;
    WriteBytes(script, "#!/bin/sh\ntouch \"$(dirname \"$0\")/" + std::string(kMachineFileRanMarker) + "\"\n");
    fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
  }
  const char* name = variant == InstallerVariant::kWrites  ? "write"
                     : variant == InstallerVariant::kFails ? "fail"
                                                           : "exit";
  WriteBytes(folder / "provo.ini", std::string("[Provo]\nVariant=") + name + "\n");
  if (!state.empty()) WriteBytes(folder / "provo-state.ini", state);
  return *this;
}

bool MachineBuilder::MachineFileRan(std::string_view setup_folder) const {
  return fs::exists(HostPath(setup_folder) / kMachineFileRanMarker);
}

int MachineBuilder::InstallerRuns(std::string_view setup_folder) const {
  std::ifstream runs(HostPath(setup_folder) / "provo.runs");
  int count = 0;
  for (std::string line; std::getline(runs, line);) ++count;
  return count;
}

std::unique_ptr<platform::emulated::EmulatedMachine> MachineBuilder::Load() {
  std::string utf16 = "\xFF\xFE";
  for (char16_t unit : ToUtf16(registry_)) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  WriteBytes(folder() / "registry.reg", utf16);
  WriteBytes(folder() / "environment.txt", environment_);
  return std::make_unique<platform::emulated::EmulatedMachine>(folder());
}

}  // namespace vtx::test
