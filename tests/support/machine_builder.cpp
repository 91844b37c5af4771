#include "machine_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "folder_entries.h"
#include "platform/emulated/format/environment_text.h"
#include "platform/emulated/format/registry_export.h"
#include "platform/portable/utf_strings.h"
#include "platform/registry_port.h"
#include "test_binaries.h"

namespace vtx::test {
namespace {

namespace fs = std::filesystem;
using platform::portable::ToUtf16;
using platform::portable::ToUtf8;
namespace format = platform::emulated::format;

void WriteBytes(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here as well, because the stream stays in its failed
  // state through the write.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// The low byte of each unit comes first: "A" with one NUL gives 41 00 00 00. A character outside
// the basic plane takes two units and so four bytes.
std::vector<std::uint8_t> Utf16Bytes(std::string_view text, int nul_units) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : ToUtf16(text)) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  for (int i = 0; i < nul_units; ++i) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

MachineBuilder::MachineBuilder() : folder_("machine") {}

MachineBuilder& MachineBuilder::Value(std::string_view key, std::string_view name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& bytes) {
  registry_.keys.push_back({ToUtf16(key), {{ToUtf16(name), type, bytes}}});
  return *this;
}

MachineBuilder& MachineBuilder::String(std::string_view key, std::string_view name, std::string_view value) {
  return Value(key, name, platform::kRegSz, Utf16Bytes(value));
}

MachineBuilder& MachineBuilder::ExpandString(std::string_view key, std::string_view name, std::string_view value) {
  return Value(key, name, platform::kRegExpandSz, Utf16Bytes(value));
}

MachineBuilder& MachineBuilder::Dword(std::string_view key, std::string_view name, std::uint32_t value) {
  return Value(key, name, platform::kRegDword,
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

MachineBuilder& MachineBuilder::RegistryLines(std::string_view lines) {
  registry_lines_ += lines;
  registry_lines_ += "\r\n";
  return *this;
}

MachineBuilder& MachineBuilder::Environment(std::string_view name, std::string_view value) {
  environment_.variables.push_back({ToUtf16(name), ToUtf16(value)});
  return *this;
}

// "C:\Program Files\App" becomes drives/c/Program Files/App under the builder's folder. Both kinds
// of slash separate names, and repeated or trailing ones are skipped. "C:" alone gives the drive
// folder; a path without a colon in second place throws.
fs::path MachineBuilder::HostPath(std::string_view machine_path) const {
  if (machine_path.size() < 2 || machine_path[1] != ':') throw std::invalid_argument("not a machine path");
  // Setting this bit turns an ASCII capital into its small letter, so C: and c: share one folder.
  const char letter = static_cast<char>(machine_path[0] | 0x20);
  fs::path path = folder() / "drives" / std::string(1, letter);
  std::string_view rest = machine_path.substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, separator);
    if (!name.empty()) path /= fs::path(ToUtf16(name));
    // Without this exit, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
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
  // An installer that never ran has left no file; the first getline then fails and the count stays
  // 0.
  std::ifstream runs(HostPath(setup_folder) / "provo.runs");
  int count = 0;
  for (std::string line; std::getline(runs, line);) ++count;
  return count;
}

std::unique_ptr<platform::emulated::EmulatedMachine> MachineBuilder::Load() {
  format::FolderEntries entries = format::WriteRegistry(registry_);
  if (!registry_lines_.empty()) {
    // The lines as they are, below the writer's keys (or below the header alone).
    if (entries.empty()) entries = format::WriteRegistry({{{u"HKEY_LOCAL_MACHINE", {}}}});
    const std::vector<std::uint8_t> lines = Utf16Bytes("\r\n" + registry_lines_, 0);
    entries.front().bytes.insert(entries.front().bytes.end(), lines.begin(), lines.end());
  }
  WriteFolderEntries(folder(), entries);
  WriteFolderEntries(folder(), format::WriteEnvironmentText(environment_));
  return std::make_unique<platform::emulated::EmulatedMachine>(folder());
}

}  // namespace vtx::test
