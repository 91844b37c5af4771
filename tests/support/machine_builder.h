#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/emulated_machine.h"
#include "platform/emulated/format/environment_text.h"
#include "platform/emulated/format/registry_export.h"
#include "temp_folder.h"

namespace vtx::test {

// The variants of the stand-in installer (stand_ins/provo).
enum class InstallerVariant {
  kWrites,        // writes setup.ini from the state it is given
  kFails,         // exits at once with a failure code
  kExitsSilently  // exits without writing
};

// The file a machine's installer script leaves beside it when it is executed.
inline constexpr char kMachineFileRanMarker[] = "machine-file-ran";

// Builds an emulated machine in a temporary folder, in the format of docs/machine.md. Registry
// keys are full names ("HKEY_LOCAL_MACHINE\\SOFTWARE\\..."); text is UTF-8; machine paths are
// Windows paths ("C:\\Program Files\\...").
class MachineBuilder {
 public:
  MachineBuilder();

  MachineBuilder& String(std::string_view key, std::string_view name, std::string_view value);
  MachineBuilder& ExpandString(std::string_view key, std::string_view name, std::string_view value);
  MachineBuilder& Dword(std::string_view key, std::string_view name, std::uint32_t value);
  // Any type, as hex(T) bytes.
  MachineBuilder& Value(std::string_view key, std::string_view name, std::uint32_t type,
                        const std::vector<std::uint8_t>& bytes);
  // Lines added to registry.reg as they are.
  MachineBuilder& RegistryLines(std::string_view lines);

  MachineBuilder& Environment(std::string_view name, std::string_view value);

  MachineBuilder& File(std::string_view machine_path, std::string_view content);
  MachineBuilder& Folder(std::string_view machine_path);
  // An installer "provo.exe" in `setup_folder`, which the machine runs as the build's stand-in,
  // set to `variant` and knowing `state` (the setup.ini it writes) when it is given. The file
  // itself is a script that would leave kMachineFileRanMarker beside it if anything executed it.
  MachineBuilder& Installer(std::string_view setup_folder, InstallerVariant variant, std::string_view state = {});
  // Whether a file of the machine in `setup_folder` was executed.
  [[nodiscard]] bool MachineFileRan(std::string_view setup_folder) const;

  // Where a machine path lies on the host, by the builder's own layout (drive C: is drives/c).
  [[nodiscard]] std::filesystem::path HostPath(std::string_view machine_path) const;
  // How often the installer of `setup_folder` was started.
  [[nodiscard]] int InstallerRuns(std::string_view setup_folder) const;

  // Writes registry.reg (through the machine format's writer) and environment.txt, and loads
  // the machine.
  std::unique_ptr<platform::emulated::EmulatedMachine> Load();

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  TempFolder folder_;
  platform::emulated::format::RegistryExport registry_;
  std::string registry_lines_;
  platform::emulated::format::EnvironmentText environment_;
};

// The UTF-16 little-endian bytes of a UTF-8 text, with `nul_units` NULs after it.
std::vector<std::uint8_t> Utf16Bytes(std::string_view text, int nul_units = 1);

}  // namespace vtx::test
