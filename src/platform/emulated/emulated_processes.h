#pragma once

#include "platform/emulated/machine_drives.h"
#include "platform/modules_port.h"
#include "platform/processes_port.h"

namespace vtx::platform::emulated {

// The one program a machine can run: the product's installer, by its file name.
inline constexpr char16_t kInstallerFileName[] = u"provo.exe";
// The build's stand-in for it, beside the binary that holds this code (on Linux the host's
// process start finds it without ".exe"), and the option that names the setup folder it is to
// work in.
inline constexpr char16_t kInstallerStandInName[] = u"provo.exe";
inline constexpr char16_t kSetupFolderOption[] = u"--setup-folder";

// No file of a machine is ever executed: a machine folder may come from anyone. A program
// (the application name, or else the first item of the command line) is mapped through the
// machine's drives; when it is the installer (its file name is kInstallerFileName, letter case
// aside) and the machine holds it as a regular file (or, as the Linux build is named, without
// ".exe"), the host starts the build's own stand-in, found beside the binary this code is part
// of (never by a search), with the option naming the host folder of that setup folder, and the
// rest of the command line after it. What lies in the machine under that name is not run.
// A program the machine lacks is answered as Windows answers: kErrorFileNotFound when its folder
// exists, kErrorPathNotFound when not; any other program of the machine is kErrorAccessDenied.
// Everything after creation is the host's.
class EmulatedProcesses final : public ProcessesPort {
 public:
  EmulatedProcesses(const MachineDrives& drives, ProcessesPort& host, ModulesPort& host_modules);

  Status CreateProcessW(const char16_t* application_name, char16_t* command_line, std::uint32_t creation_flags,
                        ProcessInformation& information) override;
  Status AllowSetForegroundWindow(std::uint32_t process_id) override;
  Status ResumeThread(ThreadHandle thread) override;
  Status TerminateProcess(ProcessHandle process, std::uint32_t exit_code) override;
  std::uint32_t WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) override;
  Status GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) override;
  Status CloseHandle(void* handle) override;

 private:
  const MachineDrives& drives_;
  ProcessesPort& host_;
  ModulesPort& host_modules_;
};

}  // namespace vtx::platform::emulated
