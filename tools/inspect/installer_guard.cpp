#include "installer_guard.h"

namespace vtx::inspect {

platform::Backends InstallerGuard::Only(platform::ProcessesPort& processes) {
  platform::Backends backends;
  backends.processes = &processes;
  return backends;
}

InstallerGuard::InstallerGuard(bool allow_start)
    : allow_start_(allow_start), inner_(*platform::Current().processes), scope_(Only(*this)) {}

platform::Status InstallerGuard::CreateProcessW(const char16_t* application_name, char16_t* command_line,
                                                std::uint32_t creation_flags,
                                                platform::ProcessInformation& information) {
  // The module names its installer as the file to run; the command line is kept for any other.
  requested_ = application_name != nullptr ? std::u16string(application_name)
               : command_line != nullptr   ? std::u16string(command_line)
                                           : std::u16string();
  if (allow_start_) return inner_.CreateProcessW(application_name, command_line, creation_flags, information);
  return kStartWithheld;
}

// Nothing below is reached for a withheld start: the guard hands out no handles of its own.
platform::Status InstallerGuard::AllowSetForegroundWindow(std::uint32_t process_id) {
  return inner_.AllowSetForegroundWindow(process_id);
}
platform::Status InstallerGuard::ResumeThread(platform::ThreadHandle thread) { return inner_.ResumeThread(thread); }
platform::Status InstallerGuard::TerminateProcess(platform::ProcessHandle process, std::uint32_t exit_code) {
  return inner_.TerminateProcess(process, exit_code);
}
std::uint32_t InstallerGuard::WaitForSingleObject(platform::ProcessHandle process, std::uint32_t milliseconds) {
  return inner_.WaitForSingleObject(process, milliseconds);
}
platform::Status InstallerGuard::GetExitCodeProcess(platform::ProcessHandle process, std::uint32_t& exit_code) {
  return inner_.GetExitCodeProcess(process, exit_code);
}
platform::Status InstallerGuard::CloseHandle(void* handle) { return inner_.CloseHandle(handle); }

}  // namespace vtx::inspect
