#include "install_state/run_process.h"

#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/owned_handles.h"
#include "platform/portable/absolute_path.h"
#include "platform/portable/windows_command_line.h"

namespace vtx::provo {
namespace {

using platform::Status;

constexpr std::uint32_t kCreationFlags = platform::kCreateSuspended | platform::kNormalPriorityClass;

bool StartAndWait(const char16_t* application_name, std::u16string& command_line, std::uint32_t* exit_code) {
  platform::ProcessesPort& processes = *platform::Current().processes;
  platform::ProcessInformation created;
  const Status status = processes.CreateProcessW(application_name, command_line.data(), kCreationFlags, created);
  if (status != platform::kErrorSuccess) {
    platform::SetLastError(status);
    return false;
  }
  const platform::OwnedProcessHandle process(created.process);
  const platform::OwnedProcessHandle thread(created.thread);

  // Only a foreground process may hand the foreground on; when the host is not one the installer
  // simply opens behind, so a refusal here changes nothing.
  processes.AllowSetForegroundWindow(created.process_id);
  const Status resumed = processes.ResumeThread(thread.get());
  if (resumed != platform::kErrorSuccess) {
    processes.TerminateProcess(process.get(), resumed);
    platform::SetLastError(resumed);
    return false;
  }
  if (exit_code != nullptr) {
    processes.WaitForSingleObject(process.get(), platform::kInfinite);
    std::uint32_t code = 0;
    if (processes.GetExitCodeProcess(process.get(), code) == platform::kErrorSuccess) *exit_code = code;
  }
  return true;
}

}  // namespace

bool run_process(std::u16string& command_line, std::uint32_t* exit_code) {
  return StartAndWait(nullptr, command_line, exit_code);
}

bool run_program(const std::u16string& program, std::uint32_t* exit_code) {
  if (program.empty() || program.find(u'"') != std::u16string::npos) {
    platform::SetLastError(platform::kErrorInvalidName);
    return false;
  }
  if (!platform::portable::IsAbsoluteSystemPath(program)) {
    platform::SetLastError(platform::kErrorBadPathname);
    return false;
  }
  std::u16string command_line = platform::portable::QuoteProgramItem(program);
  return StartAndWait(program.c_str(), command_line, exit_code);
}

}  // namespace vtx::provo
