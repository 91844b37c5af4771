#include "platform/posix/posix_processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/no_destructor.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/windows_command_line.h"
#include "platform/portable/utf_strings.h"
#include "platform/posix/posix_errors.h"

extern char** environ;

namespace vtx::platform::posix {
namespace {

constexpr std::string_view kWindowsProgramSuffix = ".exe";

struct Handle {
  virtual ~Handle() = default;
};

struct Child final : Handle {
  pid_t pid = 0;
  std::mutex lock;
  std::optional<std::uint32_t> exit_code;        // once reaped
  std::optional<std::uint32_t> terminated_with;  // the code TerminateProcess asked for
};

struct ChildThread final : Handle {};

// Every handle this backend gave out and has not closed, so that a stale or foreign handle is
// refused instead of followed.
class HandleTable {
 public:
  void Add(Handle* handle) {
    std::lock_guard guard(lock_);
    handles_.insert(handle);
  }
  template <class T>
  T* Find(void* handle) {
    std::lock_guard guard(lock_);
    if (handles_.count(static_cast<Handle*>(handle)) == 0) return nullptr;
    return dynamic_cast<T*>(static_cast<Handle*>(handle));
  }
  std::unique_ptr<Handle> Remove(void* handle) {
    std::lock_guard guard(lock_);
    if (handles_.erase(static_cast<Handle*>(handle)) == 0) return nullptr;
    return std::unique_ptr<Handle>(static_cast<Handle*>(handle));
  }

 private:
  std::mutex lock_;
  std::set<Handle*> handles_;
};

HandleTable& Handles() {
  static NoDestructor<HandleTable> table;
  return table.get();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string LinuxProgram(std::string program) {
  if (Exists(program) || program.size() <= kWindowsProgramSuffix.size() ||
      !portable::EndsWithIgnoringAsciiCase(program, kWindowsProgramSuffix))
    return program;
  std::string stripped = program.substr(0, program.size() - kWindowsProgramSuffix.size());
  return Exists(stripped) ? stripped : program;
}

std::uint32_t ExitCodeOf(int status, const Child& child) {
  // Once TerminateProcess reported success the code is the one it was given, as on Windows: the
  // child may have exited on its own after the last reap and before the signal reached it (a
  // zombie takes the signal without complaint).
  if (child.terminated_with) return *child.terminated_with;
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return kStillActive;
}

// Reaps the child when it has ended (waiting for it if `block`); the caller holds its lock.
void Reap(Child& child, bool block) {
  if (child.exit_code) return;
  int status = 0;
  for (;;) {
    const pid_t reaped = ::waitpid(child.pid, &status, block ? 0 : WNOHANG);
    if (reaped == child.pid) {
      child.exit_code = ExitCodeOf(status, child);
      return;
    }
    if (reaped == 0) return;
    if (errno == EINTR) continue;
    // Someone else reaped it: its end is known, its code is not.
    child.exit_code = 0;
    return;
  }
}

}  // namespace

Status PosixProcesses::CreateProcessW(const char16_t* application_name, char16_t* command_line, std::uint32_t,
                                      ProcessInformation& information) {
  const std::u16string_view line = portable::NulTerminated(command_line);
  std::vector<std::string> arguments;
  for (const std::u16string& argument : portable::SplitCommandLine(line))
    arguments.push_back(portable::ToUtf8(argument));
  const std::string program =
      LinuxProgram(application_name != nullptr ? portable::ToUtf8(application_name) : arguments.front());
  if (program.empty()) return kErrorInvalidParameter;

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  auto child = std::make_unique<Child>();
  auto thread = std::make_unique<ChildThread>();
  const int error = ::posix_spawn(&child->pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return StatusFromErrno(error);

  information.process_id = static_cast<std::uint32_t>(child->pid);
  information.thread_id = static_cast<std::uint32_t>(child->pid);
  information.process = child.get();
  information.thread = thread.get();
  Handles().Add(child.release());
  Handles().Add(thread.release());
  return kErrorSuccess;
}

Status PosixProcesses::AllowSetForegroundWindow(std::uint32_t) { return kErrorSuccess; }

Status PosixProcesses::ResumeThread(ThreadHandle thread) {
  return Handles().Find<ChildThread>(thread) != nullptr ? kErrorSuccess : kErrorInvalidHandle;
}

Status PosixProcesses::TerminateProcess(ProcessHandle process, std::uint32_t exit_code) {
  Child* child = Handles().Find<Child>(process);
  if (child == nullptr) return kErrorInvalidHandle;
  std::lock_guard guard(child->lock);
  Reap(*child, false);
  if (child->exit_code) return kErrorAccessDenied;  // as Windows answers for a process that has ended
  if (::kill(child->pid, SIGKILL) != 0) return StatusFromErrno(errno);
  child->terminated_with = exit_code;
  return kErrorSuccess;
}

std::uint32_t PosixProcesses::WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) {
  Child* child = Handles().Find<Child>(process);
  if (child == nullptr) return kWaitFailed;
  if (milliseconds == kInfinite) {
    std::lock_guard guard(child->lock);
    Reap(*child, true);
    return kWaitObject0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    {
      std::lock_guard guard(child->lock);
      Reap(*child, false);
      if (child->exit_code) return kWaitObject0;
    }
    if (std::chrono::steady_clock::now() >= deadline) return kWaitTimeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Status PosixProcesses::GetExitCodeProcess(ProcessHandle process, std::uint32_t& exit_code) {
  Child* child = Handles().Find<Child>(process);
  if (child == nullptr) return kErrorInvalidHandle;
  std::lock_guard guard(child->lock);
  Reap(*child, false);
  exit_code = child->exit_code.value_or(kStillActive);
  return kErrorSuccess;
}

Status PosixProcesses::CloseHandle(void* handle) {
  std::unique_ptr<Handle> closed = Handles().Remove(handle);
  if (closed == nullptr) return kErrorInvalidHandle;
  if (auto* child = dynamic_cast<Child*>(closed.get())) {
    std::lock_guard guard(child->lock);
    Reap(*child, false);
  }
  return kErrorSuccess;
}

}  // namespace vtx::platform::posix
