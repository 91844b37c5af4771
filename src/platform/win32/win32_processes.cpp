#include "platform/win32/win32_processes.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vtx::platform::win32 {

Status Win32Processes::CreateProcessW(const char16_t* application_name, char16_t* command_line,
                                      std::uint32_t creation_flags, ProcessInformation& information) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION created{};
  if (!::CreateProcessW(AsWide(application_name), AsWide(command_line), nullptr, nullptr, FALSE, creation_flags,
                        nullptr, nullptr, &startup, &created))
    return ::GetLastError();
  information.process = created.hProcess;
  information.thread = created.hThread;
  information.process_id = created.dwProcessId;
  information.thread_id = created.dwThreadId;
  return kErrorSuccess;
}

Status Win32Processes::AllowSetForegroundWindow(std::uint32_t process_id) {
  return ::AllowSetForegroundWindow(process_id) ? kErrorSuccess : ::GetLastError();
}

Status Win32Processes::ResumeThread(ThreadHandle thread) {
  return ::ResumeThread(thread) == static_cast<DWORD>(-1) ? ::GetLastError() : kErrorSuccess;
}

Status Win32Processes::TerminateProcess(ProcessHandle process, std::uint32_t exit_code) {
  return ::TerminateProcess(process, exit_code) ? kErrorSuccess : ::GetLastError();
}

std::uint32_t Win32Processes::WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(process, milliseconds);
}

Status Win32Processes::GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code)) return ::GetLastError();
  exit_code = code;
  return kErrorSuccess;
}

Status Win32Processes::CloseHandle(void* handle) { return ::CloseHandle(handle) ? kErrorSuccess : ::GetLastError(); }

}  // namespace vtx::platform::win32
