#pragma once

#include "platform/emulated/machine_drives.h"
#include "platform/processes_port.h"

namespace vtx::platform::emulated {

// Programs of an emulated machine are host programs at the mapped path: the program (the
// application name, or else the first item of the command line) is mapped through the machine's
// drives and the host starts it, with the mapped path as the command line's first item and the
// rest of the command line unchanged. Everything after creation is the host's.
class EmulatedProcesses final : public ProcessesPort {
 public:
  EmulatedProcesses(const MachineDrives& drives, ProcessesPort& host);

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
};

}  // namespace vtx::platform::emulated
