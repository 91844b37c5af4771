#include "platform/emulated/emulated_processes.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/install_layout.h"
#include "platform/module_folder.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/windows_command_line.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kWindowsProgramSuffix = u".exe";

// An address inside the binary this code is linked into, which names the folder of the build's
// stand-in.
const char kStandInAnchor = 0;

std::u16string_view FileNameOf(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

// What lies at a host path, not following a link there: a link is no installer of the machine.
fs::file_type TypeAt(const std::u16string& host_path) {
  std::error_code error;
  return fs::symlink_status(fs::path(host_path), error).type();
}

bool EndsWithProgramSuffix(std::u16string_view path) {
  return path.size() > kWindowsProgramSuffix.size() &&
         portable::EqualsIgnoringAsciiCase(path.substr(path.size() - kWindowsProgramSuffix.size()),
                                           kWindowsProgramSuffix);
}

// Whether the machine holds the program as a file: at the mapped path, or (as the Linux build of
// a program is named) the same without ".exe". Only its presence is asked; it is never opened.
Status FindProgram(const std::u16string& host_program, std::u16string& found) {
  fs::file_type type = TypeAt(host_program);
  if (type == fs::file_type::not_found && EndsWithProgramSuffix(host_program) &&
      TypeAt(host_program.substr(0, host_program.size() - kWindowsProgramSuffix.size())) == fs::file_type::regular)
    type = fs::file_type::regular;
  if (type == fs::file_type::regular) {
    found = host_program;
    return kErrorSuccess;
  }
  if (type != fs::file_type::not_found) return kErrorAccessDenied;
  return TypeAt(host_program.substr(0, host_program.size() - FileNameOf(host_program).size())) ==
                 fs::file_type::directory
             ? kErrorFileNotFound
             : kErrorPathNotFound;
}

// The build's stand-in installer: beside the binary that holds this code (the build tree, and
// Windows), or where an installed tree keeps it relative to that binary, a library or a
// program. Fixed places of this build only; when it is found at none, the one beside, whose
// start then fails as for a missing file.
Status LocateStandIn(ModulesPort& modules, std::u16string& stand_in) {
  std::u16string own;
  if (const Status located = ModuleFolder(modules, &kStandInAnchor, own)) return located;
  const std::u16string beside = own + kInstallerStandInName;
  std::u16string found;
  if (FindProgram(beside, found) != kErrorSuccess) {
    for (const std::u16string_view relative : {kLibrariesToInstaller, kProgramsToInstaller}) {
      const std::u16string candidate = own + std::u16string(relative) + kInstallerStandInName;
      if (!relative.empty() && FindProgram(candidate, found) == kErrorSuccess) {
        stand_in = candidate;
        return kErrorSuccess;
      }
    }
  }
  stand_in = beside;
  return kErrorSuccess;
}

}  // namespace

EmulatedProcesses::EmulatedProcesses(const MachineDrives& drives, ProcessesPort& host, ModulesPort& host_modules)
    : drives_(drives), host_(host), host_modules_(host_modules) {}

Status EmulatedProcesses::CreateProcessW(const char16_t* application_name, char16_t* command_line,
                                         std::uint32_t creation_flags, ProcessInformation& information) {
  const portable::ProgramItem item = portable::SplitProgramItem(portable::NulTerminated(command_line));
  const std::u16string program = application_name != nullptr ? std::u16string(application_name) : item.program;
  if (program.empty()) return kErrorPathNotFound;
  std::u16string host_program;
  const Status mapped = drives_.MapPath(program, host_program);
  if (mapped != kErrorSuccess) return mapped;

  std::u16string installer;
  if (const Status found = FindProgram(host_program, installer)) return found;
  if (!portable::EqualsIgnoringAsciiCase(FileNameOf(host_program), kInstallerFileName)) return kErrorAccessDenied;

  std::u16string stand_in;
  if (const Status located = LocateStandIn(host_modules_, stand_in)) return located;
  // The folder without its last separator, as a folder argument is written.
  const std::u16string setup_folder = installer.substr(0, installer.size() - FileNameOf(installer).size() - 1);
  std::u16string host_command_line = portable::QuoteProgramItem(stand_in);
  host_command_line += u' ';
  host_command_line += kSetupFolderOption;
  host_command_line += u' ';
  host_command_line += portable::QuoteArgument(setup_folder);
  host_command_line += item.rest;
  return host_.CreateProcessW(stand_in.c_str(), host_command_line.data(), creation_flags, information);
}

Status EmulatedProcesses::AllowSetForegroundWindow(std::uint32_t process_id) {
  return host_.AllowSetForegroundWindow(process_id);
}

Status EmulatedProcesses::ResumeThread(ThreadHandle thread) { return host_.ResumeThread(thread); }

Status EmulatedProcesses::TerminateProcess(ProcessHandle process, std::uint32_t exit_code) {
  return host_.TerminateProcess(process, exit_code);
}

std::uint32_t EmulatedProcesses::WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) {
  return host_.WaitForSingleObject(process, milliseconds);
}

Status EmulatedProcesses::GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) {
  return host_.GetExitCodeProcess(process, exit_code);
}

Status EmulatedProcesses::CloseHandle(void* handle) { return host_.CloseHandle(handle); }

}  // namespace vtx::platform::emulated
