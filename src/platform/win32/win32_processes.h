#pragma once

#include "platform/processes_port.h"

namespace vtx::platform::win32 {

class Win32Processes final : public ProcessesPort {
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

}  // namespace vtx::platform::win32
