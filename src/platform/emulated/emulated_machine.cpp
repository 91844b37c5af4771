#include "platform/emulated/emulated_machine.h"

#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/emulated/machine_file.h"
#include "platform/emulated/reg_file.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

std::shared_ptr<const RegistryHive> LoadRegistry(const std::filesystem::path& folder) {
  auto hive = std::make_shared<RegistryHive>();
  const std::filesystem::path file = folder / kRegistryFileName;
  if (const auto bytes = ReadMachineFile(file)) {
    if (const std::optional<RegFileError> error = ParseRegFile(*bytes, *hive))
      throw MachineError(file, error->line, error->reason);
  }
  return hive;
}

MachineEnvironment LoadEnvironment(const std::filesystem::path& folder) {
  MachineEnvironment environment;
  const std::filesystem::path file = folder / kEnvironmentFileName;
  if (const auto bytes = ReadMachineFile(file)) {
    if (const std::optional<EnvironmentFileError> error = environment.Parse(*bytes))
      throw MachineError(file, error->line, error->reason);
  }
  return environment;
}

// Whether Windows paths can name this host path: on Linux a name is bytes, which need not be
// UTF-8, and such a name has no UTF-16 form for the machine's ports to answer.
bool IsText([[maybe_unused]] const std::filesystem::path& path) {
#ifdef _WIN32
  return true;
#else
  return portable::IsUtf8(path.native());
#endif
}

constexpr char kNotText[] = "is not UTF-8 text, which no Windows path of the machine can name";

// The programs of a machine start by a command line whose first item is their host path, and
// that item cannot hold a double quote: a quote there opens or closes a group, never stands for
// itself, so the program would get a path cut at the quote (and write where that points). No
// Windows path holds one either.
constexpr char kHoldsQuote[] =
    "holds a double quote, which no Windows path can hold: the machine's programs could not be started from it";

// The folder, checked: it exists, its path is text without a double quote, and every name below
// its drives is text (Windows names always are), so that no port meets a path it cannot answer;
// a name that is no text and is written after the machine was read is one the drives do not find.
const std::filesystem::path& CheckedFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!IsText(folder)) throw MachineError(folder, 0, kNotText);
  if (folder.native().find('"') != std::filesystem::path::string_type::npos)
    throw MachineError(folder, 0, kHoldsQuote);
  if (!std::filesystem::is_directory(folder, error)) throw MachineError(folder, 0, "is not a machine folder");
#ifndef _WIN32
  const std::filesystem::path drives = folder / kDrivesFolderName;
  for (std::filesystem::recursive_directory_iterator entry(
           drives, std::filesystem::directory_options::skip_permission_denied, error),
       end;
       !error && entry != end; entry.increment(error)) {
    if (!IsText(entry->path().filename())) throw MachineError(entry->path(), 0, kNotText);
  }
#endif
  return folder;
}

}  // namespace

EmulatedMachine::EmulatedMachine(const std::filesystem::path& folder, const Backends& host)
    : folder_(CheckedFolder(folder)),
      environment_(LoadEnvironment(folder_)),
      drives_(folder_ / kDrivesFolderName),
      registry_(LoadRegistry(folder_)),
      shell_(environment_, drives_, *host.shell),
      processes_(drives_, *host.processes),
      files_(drives_, *host.files),
      system_(MachineSystem::Load(folder_)),
      disks_(LoadMachineDisks(folder_)),
      replies_(DeviceReplies::Load(folder_)),
      driver_(IdentityDriver::Load(folder_)),
      firmware_(MachineFirmware::Load(folder_)),
      system_volume_(system_),
      devices_(system_, disks_, replies_, driver_),
      firmware_port_(system_, firmware_),
      services_(driver_),
      backends_(host) {
  backends_.registry = &registry_;
  backends_.shell = &shell_;
  backends_.processes = &processes_;
  backends_.files = &files_;
  backends_.system_volume = &system_volume_;
  backends_.devices = &devices_;
  backends_.firmware = &firmware_port_;
  backends_.services = &services_;
}

}  // namespace vtx::platform::emulated
