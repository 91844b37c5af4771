#pragma once

#include "platform/processes_port.h"

namespace vtx::platform::posix {

// Programs started with posix_spawn. The command line is split into arguments by the rules of
// Microsoft's C runtime, so a program sees what it would see on Windows; the program file is the
// application name or the first argument, and a name ending in ".exe" that does not exist is
// tried without it (provo.exe is provo here). Linux cannot create a process suspended: it runs
// from creation, and ResumeThread only checks the handle. There is no foreground to hand over.
// A process killed by signal s reports the exit code 128 + s, as shells do, unless
// TerminateProcess ended it, which reports the code it was given. A process whose handle is
// closed before it ends is left running; it is reaped when it has ended by then.
class PosixProcesses final : public ProcessesPort {
 public:
  Status CreateProcessW(const char16_t* application_name, char16_t* command_line, std::uint32_t creation_flags,
                        ProcessInformation& information) override;
  Status AllowSetForegroundWindow(std::uint32_t process_id) override;
  Status ResumeThread(ThreadHandle thread) override;
  Status TerminateProcess(ProcessHandle process, std::uint32_t exit_code) override;
  std::uint32_t WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) override;
  Status GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) override;
  Status CloseHandle(void* handle) override;
};

}  // namespace vtx::platform::posix
