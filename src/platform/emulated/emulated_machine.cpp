#include "platform/emulated/emulated_machine.h"

#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/emulated/capture_check.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_links.h"
#include "platform/emulated/format/registry_export.h"
#include "platform/emulated/format/settings_store.h"
#include "platform/portable/capture_record.h"
#include "platform/portable/machine_folder_path.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

// The look at the names below the drives stops at these: a machine's drives hold the few files
// the module reads (a capture holds nothing else), not a copy of a disk, and the look must end
// whatever was put there. Windows paths allow no deeper folders than the depth.
constexpr std::size_t kMostDriveEntries = 100000;
constexpr int kMostDriveDepth = 256;

// The folder, checked: it exists, its path is text without a double quote, none of its parts is
// a link, and every name below its drives is text (Windows names always are), so that no port
// meets a path it cannot answer; a name that is no text and is written after the machine was
// read is one the drives do not find.
const std::filesystem::path& CheckedFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (const auto problem = portable::MachineFolderPathProblem(folder)) throw MachineError(folder, 0, *problem);
  if (!std::filesystem::is_directory(folder, error)) throw MachineError(folder, 0, "is not a machine folder");
  // A folder of the machine that is a link (drives -> /) would have the machine list and walk
  // what lies outside; its files would be refused one by one, this says why at once.
  for (const char16_t* part : {kDrivesFolderName, format::kRegistryFolderName, format::kDisksFolderName,
                               format::kDevicesFolderName, format::kFirmwareFolderName,
                               format::kIdentityDriverFolderName}) {
    if (IsLink(folder / part)) throw MachineError(folder / part, 0, kIsLink);
  }
#ifndef _WIN32
  const std::filesystem::path drives = folder / kDrivesFolderName;
  std::size_t entries = 0;
  for (std::filesystem::recursive_directory_iterator
           entry(drives, std::filesystem::directory_options::skip_permission_denied, error),
       end;
       !error && entry != end; entry.increment(error)) {
    if (++entries > kMostDriveEntries)
      throw MachineError(drives, 0,
                         "holds more than " + std::to_string(kMostDriveEntries) +
                             " files and folders: a machine's drives hold the files the module reads, not a disk");
    if (entry.depth() >= kMostDriveDepth)
      throw MachineError(entry->path(), 0,
                         "lies more than " + std::to_string(kMostDriveDepth) + " folders deep below the drives");
    if (!portable::IsWindowsNameable(entry->path().filename()))
      throw MachineError(entry->path(), 0, portable::kNotWindowsText);
  }
#endif
  return folder;
}

// A capture is checked before any of its files is used; what it could not keep is shown.
const std::filesystem::path& CheckedCapture(const std::filesystem::path& folder,
                                            std::vector<MachineWarning>& warnings) {
  for (const std::string& note : CheckCapture(folder))
    warnings.push_back({folder / portable::kCaptureRecordFileName, "the capture noted: " + note});
  return folder;
}

}  // namespace

EmulatedMachine::EmulatedMachine(const std::filesystem::path& folder, const Backends& host)
    : EmulatedMachine(MachineFileReader(CheckedFolder(folder)), host) {}

EmulatedMachine::EmulatedMachine(MachineFileReader files, const Backends& host)
    : folder_(CheckedCapture(files.folder(), warnings_)),
      environment_(MachineEnvironment::Load(files)),
      drives_(folder_),
      registry_(files),
      shell_(environment_, drives_, *host.shell),
      processes_(drives_, *host.processes, *host.modules),
      files_(drives_, *host.files),
      system_(MachineSystem::Load(files)),
      system_volume_(system_),
      devices_(system_, files, warnings_),
      firmware_port_(system_, files),
      services_(devices_.driver()),
      backends_(host) {
  // The settings store is the stand-in settings library's to read, on every call; reading it
  // here names a mistake in it when the machine loads.
  format::ReadSettingsStore(files);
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
