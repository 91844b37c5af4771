// lock_holder: another process that holds an exclusive lock on a file while a command runs, as
// any process that may open a product's ini file for reading can (Windows grants the exclusive
// lock on a read-only handle; Linux wants a handle open for writing).
//
//   lock_holder [--release-on-output [--before-release ITEM]...] [--classic] [--bound SECONDS] FILE -- COMMAND
//   [ARGUMENTS...]
//
// Locks the first 4 GiB of FILE exclusively without waiting (status 125 when that fails), runs
// COMMAND with the same standard output and error, and ends with its exit status. With
// --release-on-output the command's standard error comes through a pipe and the lock is released
// at its first byte, so that a command that says it waits can be let go. A command that is still
// running after SECONDS (60 by default) is killed, and the holder ends with status 124: a test
// built on it cannot hang. On Linux the lock is an open file description's, or with --classic a
// classic POSIX record lock (the process's), as other programs take them; both conflict with
// the posix backend's locks. On Linux, the items of --before-release make a command that runs
// (and is waited for) at that first byte, before the lock is released, with the command's
// process id in LOCK_HOLDER_CHILD: what a test does to the world while the command waits (plant
// links where it writes, or end it).

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr int kExitTimedOut = 124;
constexpr int kExitCannotLock = 125;
constexpr int kExitUsage = 126;
constexpr int kDefaultBoundSeconds = 60;
constexpr unsigned long kLockLengthLow = 0xFFFFFFFFul;

struct Options {
  bool release_on_output = false;
  bool classic = false;
  std::vector<std::string> before_release;
  int bound_seconds = kDefaultBoundSeconds;
  std::string file;
  std::vector<std::string> command;
};

bool Parse(const std::vector<std::string>& words, Options& options) {
  std::size_t at = 0;
  for (; at < words.size() && words[at] != "--"; ++at) {
    if (words[at] == "--release-on-output") {
      options.release_on_output = true;
    } else if (words[at] == "--before-release" && at + 1 < words.size()) {
      options.before_release.push_back(words[++at]);
    } else if (words[at] == "--classic") {
      options.classic = true;
    } else if (words[at] == "--bound" && at + 1 < words.size()) {
      options.bound_seconds = std::atoi(words[++at].c_str());
      if (options.bound_seconds <= 0) return false;
    } else if (options.file.empty()) {
      options.file = words[at];
    } else {
      return false;
    }
  }
  if (at == words.size() || options.file.empty()) return false;
  options.command.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
  if (!options.before_release.empty() && !options.release_on_output) return false;
  return !options.command.empty();
}

// Ends `kill` once `done` is set or the bound has passed, whichever comes first; answers whether
// the bound passed.
class Watchdog {
 public:
  template <class Kill>
  Watchdog(int seconds, Kill kill)
      : thread_([this, seconds, kill] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            timed_out_ = true;
            kill();
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() { Finish(); }

  bool Finish() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    if (thread_.joinable()) thread_.join();
    return timed_out_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool timed_out_ = false;
  std::thread thread_;
};

void Say(const std::string& text) {
  std::fprintf(stderr, "lock_holder: %s\n", text.c_str());
  std::fflush(stderr);
}

#if defined(_WIN32)

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One item of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& item) {
  if (!item.empty() && item.find_first_of(L" \t\"") == std::wstring::npos) return item;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : item) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE Inheritable(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

int Run(const Options& options) {
  if (!options.before_release.empty()) {
    Say("--before-release is for Linux");
    return kExitUsage;
  }
  // Read access only: enough on Windows for an exclusive lock, which is the point.
  HANDLE file =
      CreateFileW(Wide(options.file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Say("cannot open " + options.file + ": error " + std::to_string(GetLastError()));
    return kExitCannotLock;
  }
  OVERLAPPED at{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockLengthLow, 0, &at)) {
    Say("cannot lock " + options.file + ": error " + std::to_string(GetLastError()));
    return kExitCannotLock;
  }

  std::wstring line;
  for (const std::string& item : options.command) line += (line.empty() ? L"" : L" ") + Quoted(Wide(item));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = Inheritable(STD_ERROR_HANDLE);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (options.release_on_output) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return kExitCannotLock;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    startup.hStdError = write_end;
  }
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    Say("cannot start " + options.command[0] + ": error " + std::to_string(GetLastError()));
    return kExitUsage;
  }
  CloseHandle(child.hThread);
  Watchdog watchdog(options.bound_seconds, [&] { TerminateProcess(child.hProcess, kExitTimedOut); });
  if (options.release_on_output) {
    CloseHandle(write_end);
    bool locked = true;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &count, nullptr) && count > 0) {
      if (locked) {
        UnlockFileEx(file, 0, kLockLengthLow, 0, &at);
        locked = false;
      }
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), buffer, count, &written, nullptr);
    }
    CloseHandle(read_end);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(file);
  if (watchdog.Finish()) {
    Say(options.command[0] + " did not end within " + std::to_string(options.bound_seconds) + " s; killed");
    return kExitTimedOut;
  }
  return static_cast<int>(code);
}

#else

// Runs the items as a command, with `child` in LOCK_HOLDER_CHILD, and answers whether it ended
// with status 0.
bool RunBeforeRelease(const std::vector<std::string>& items, pid_t child) {
  const pid_t runner = ::fork();
  if (runner < 0) return false;
  if (runner == 0) {
    ::setenv("LOCK_HOLDER_CHILD", std::to_string(child).c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& item : items) argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(kExitUsage);
  }
  int status = 0;
  while (::waitpid(runner, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Run(const Options& options) {
  // Linux grants a write lock only on a descriptor open for writing. A classic lock is this
  // process's own: the child does not inherit it, and it holds while this process keeps the file
  // open.
  const int file = ::open(options.file.c_str(), O_RDWR | O_CLOEXEC);
  const int set_lock = options.classic ? F_SETLK : F_OFD_SETLK;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = static_cast<off_t>(kLockLengthLow);
  if (file < 0 || ::fcntl(file, set_lock, &lock) != 0) {
    Say("cannot lock " + options.file + ": errno " + std::to_string(errno));
    return kExitCannotLock;
  }
  int pipe_ends[2] = {-1, -1};
  if (options.release_on_output && ::pipe2(pipe_ends, O_CLOEXEC) != 0) return kExitCannotLock;
  const pid_t child = ::fork();
  if (child < 0) return kExitCannotLock;
  if (child == 0) {
    if (options.release_on_output) ::dup2(pipe_ends[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& item : options.command) argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::fprintf(stderr, "lock_holder: cannot start %s: errno %d\n", argv[0], errno);
    ::_exit(kExitUsage);
  }
  Watchdog watchdog(options.bound_seconds, [child] { ::kill(child, SIGKILL); });
  if (options.release_on_output) {
    ::close(pipe_ends[1]);
    bool locked = true;
    char buffer[4096];
    for (;;) {
      const ssize_t count = ::read(pipe_ends[0], buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      if (locked && !options.before_release.empty() && !RunBeforeRelease(options.before_release, child)) {
        ::kill(child, SIGKILL);
        Say("the command before the release failed");
      }
      if (locked) {
        lock.l_type = F_UNLCK;
        ::fcntl(file, set_lock, &lock);
        locked = false;
      }
      if (::write(STDERR_FILENO, buffer, static_cast<std::size_t>(count)) < 0) break;
    }
    ::close(pipe_ends[0]);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(file);
  if (watchdog.Finish()) {
    Say(options.command[0] + " did not end within " + std::to_string(options.bound_seconds) + " s; killed");
    return kExitTimedOut;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

#endif

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), options)) {
    Say("usage: lock_holder [--release-on-output [--before-release ITEM]...] [--classic] [--bound SECONDS] FILE -- "
        "COMMAND [ARGUMENTS...]");
    return kExitUsage;
  }
  return Run(options);
}
