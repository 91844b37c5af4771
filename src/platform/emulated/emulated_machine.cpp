#include "platform/emulated/emulated_machine.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/emulated/reg_file.h"

namespace vtx::platform::emulated {
namespace {

// Machine files are small descriptions; anything larger is a mistake, not a machine.
constexpr std::uintmax_t kMaximumFileSize = 64u << 20;

// The file's bytes, or nothing when it does not exist.
std::optional<std::vector<std::uint8_t>> ReadMachineFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw MachineError(file, 0, "cannot be read: " + error.message());
  if (size > kMaximumFileSize) throw MachineError(file, 0, "is larger than a machine file may be (64 MiB)");
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw MachineError(file, 0, "cannot be opened");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw MachineError(file, 0, "cannot be read");
  return bytes;
}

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

const std::filesystem::path& ExistingFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) throw MachineError(folder, 0, "is not a machine folder");
  return folder;
}

}  // namespace

EmulatedMachine::EmulatedMachine(const std::filesystem::path& folder, const Backends& host)
    : folder_(ExistingFolder(folder)),
      environment_(LoadEnvironment(folder_)),
      drives_(folder_ / kDrivesFolderName),
      registry_(LoadRegistry(folder_)),
      shell_(environment_, drives_, *host.shell),
      processes_(drives_, *host.processes),
      files_(drives_, *host.files),
      backends_(host) {
  backends_.registry = &registry_;
  backends_.shell = &shell_;
  backends_.processes = &processes_;
  backends_.files = &files_;
}

}  // namespace vtx::platform::emulated
