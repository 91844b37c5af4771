#pragma once

#include <optional>
#include <string>

#include "platform/backends.h"
#include "platform/processes_port.h"

namespace vtx::inspect {

// The flag of `state` and `setup-info` that lets the module's code start the installer.
inline constexpr char kRunInstallerFlag[] = "--run-installer";

// The error the module's code sees when the guard keeps a program from starting. The tool never
// shows it: the guard's own record says what happened.
inline constexpr platform::Status kStartWithheld = platform::kErrorAccessDenied;

// The processes of the module's code while a command runs. The module starts the installer when
// the state file cannot be read, and the installer writes into the installation; a support tool
// must leave the machine it inspects as it found it. So by default the guard starts nothing: it
// notes the program the module's code asked for and fails the start (kStartWithheld), and the
// command reports what the module would have done. With `allow_start` it hands every call on
// unchanged, as the module's own run does. Installed over the current processes port for its
// life; the machine must be chosen before.
class InstallerGuard final : public platform::ProcessesPort {
 public:
  explicit InstallerGuard(bool allow_start);
  InstallerGuard(const InstallerGuard&) = delete;
  InstallerGuard& operator=(const InstallerGuard&) = delete;

  // Whether starts are handed on (--run-installer).
  [[nodiscard]] bool allows_start() const { return allow_start_; }
  // The program file the module's code last asked to start, handed on or not; none when it asked
  // for none.
  [[nodiscard]] const std::optional<std::u16string>& requested() const { return requested_; }
  // Whether a start was asked for and withheld.
  [[nodiscard]] bool withheld() const { return requested_.has_value() && !allow_start_; }

  platform::Status CreateProcessW(const char16_t* application_name, char16_t* command_line,
                                  std::uint32_t creation_flags, platform::ProcessInformation& information) override;
  platform::Status AllowSetForegroundWindow(std::uint32_t process_id) override;
  platform::Status ResumeThread(platform::ThreadHandle thread) override;
  platform::Status TerminateProcess(platform::ProcessHandle process, std::uint32_t exit_code) override;
  std::uint32_t WaitForSingleObject(platform::ProcessHandle process, std::uint32_t milliseconds) override;
  platform::Status GetExitCodeProcess(platform::ProcessHandle process, std::uint32_t& exit_code) override;
  platform::Status CloseHandle(void* handle) override;

 private:
  static platform::Backends Only(platform::ProcessesPort& processes);

  bool allow_start_;
  platform::ProcessesPort& inner_;
  std::optional<std::u16string> requested_;
  platform::ScopedBackends scope_;
};

}  // namespace vtx::inspect
