#include "platform/emulated/emulated_processes.h"

#include <string>

#include "platform/portable/command_line.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {

EmulatedProcesses::EmulatedProcesses(const MachineDrives& drives, ProcessesPort& host) : drives_(drives), host_(host) {}

Status EmulatedProcesses::CreateProcessW(const char16_t* application_name, char16_t* command_line,
                                         std::uint32_t creation_flags, ProcessInformation& information) {
  const portable::ProgramItem item = portable::SplitProgramItem(portable::NulTerminated(command_line));
  const std::u16string program = application_name != nullptr ? std::u16string(application_name) : item.program;
  if (program.empty()) return kErrorPathNotFound;
  std::u16string host_program;
  const Status mapped = drives_.MapPath(program, host_program);
  if (mapped != kErrorSuccess) return mapped;

  std::u16string host_command_line = portable::QuoteProgramItem(host_program);
  host_command_line += item.rest;
  return host_.CreateProcessW(host_program.c_str(), host_command_line.data(), creation_flags, information);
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
