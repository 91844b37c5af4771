#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/sync_port.h"

namespace vtx::platform {

// Process and thread handles, as the system names them (HANDLEs). Null is no handle.
using ProcessHandle = void*;
using ThreadHandle = void*;

// Creation flags the module uses.
inline constexpr std::uint32_t kCreateSuspended = 0x00000004;
inline constexpr std::uint32_t kNormalPriorityClass = 0x00000020;

// GetExitCodeProcess's answer for a process that is still running.
inline constexpr std::uint32_t kStillActive = 259;

struct ProcessInformation {
  ProcessHandle process = nullptr;
  ThreadHandle thread = nullptr;
  std::uint32_t process_id = 0;
  std::uint32_t thread_id = 0;
};

// Starting a program and waiting for it, in the terms of the Windows calls of the same names.
class ProcessesPort {
 public:
  virtual ~ProcessesPort() = default;

  // Starts a program with no inherited handles, the caller's environment and current folder and
  // an empty startup-information record. `application_name` (may be null) is the program file;
  // when it is null the program is the first item of `command_line`, a writable NUL-terminated
  // text that the call may change. `information` is untouched on failure.
  virtual Status CreateProcessW(const char16_t* application_name, char16_t* command_line, std::uint32_t creation_flags,
                                ProcessInformation& information) = 0;

  virtual Status AllowSetForegroundWindow(std::uint32_t process_id) = 0;

  // Lets a thread created suspended run.
  virtual Status ResumeThread(ThreadHandle thread) = 0;

  // Ends a process that has not finished, with `exit_code`.
  virtual Status TerminateProcess(ProcessHandle process, std::uint32_t exit_code) = 0;

  // Answers kWaitObject0 when the process has ended, kWaitTimeout or kWaitFailed.
  virtual std::uint32_t WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) = 0;

  // kStillActive while it runs. `exit_code` is untouched on failure.
  virtual Status GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) = 0;

  // Closes a process or a thread handle this port gave out.
  virtual Status CloseHandle(void* handle) = 0;
};

}  // namespace vtx::platform
