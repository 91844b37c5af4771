#include "checked_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/last_error.h"
#include "tool_error.h"

namespace vtx::tools {
namespace {

#if defined(_WIN32)
// What WriteFile answers for a pipe whose reader has gone: the pipe has ended, is being closed,
// has no process at its other end (Wine's answer).
constexpr platform::Status kErrorBrokenPipe = 109;
constexpr platform::Status kErrorNoData = 232;
constexpr platform::Status kErrorPipeNotConnected = 233;
#endif

// Before a write, so that what is found after it is the write's own doing.
void ClearErrors() {
  errno = 0;
#if defined(_WIN32)
  platform::SetLastError(0);
#endif
}

[[noreturn]] void Failed(const char* stream, int error) {
#if defined(_WIN32)
  // Windows' C runtime gives such a write EINVAL, or fails it without a word; the system's own
  // error says what happened.
  if (const platform::Status system_error = platform::GetLastError();
      (error == 0 || error == EINVAL) &&
      (system_error == kErrorBrokenPipe || system_error == kErrorNoData || system_error == kErrorPipeNotConnected))
    error = EPIPE;
#endif
  std::string message = std::string("cannot write ") + stream;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw ToolError(message, FailureKind::kOutput);
}

}  // namespace

void FailWritesToClosedPipes() {
#if defined(SIGPIPE)
  // Programs started from here (the installer) inherit the ignored signal: there, too, a write
  // to a closed pipe fails rather than ends the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void BufferStandardOutputLargely() {
#if defined(_WIN32)
  // A console is a character device to the system. Asked of the system rather than of the C
  // runtime's _isatty, which is not among the imports the build keeps to (xp_imports.txt).
  const int descriptor = _fileno(stdout);
  const intptr_t handle = descriptor >= 0 ? _get_osfhandle(descriptor) : -1;
  const bool terminal = handle == -1 || handle == -2 || GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_CHAR;
#else
  const int descriptor = fileno(stdout);
  const bool terminal = descriptor >= 0 && isatty(descriptor) != 0;
#endif
  if (terminal) return;
  // The stream's buffer must last until its last flush, at exit; the C library sizes a buffer it
  // makes itself by the file, whatever size it is asked for. Where this fails the stream keeps
  // its own buffer: only the number of writes differs.
  static char buffer[kLargeOutputBuffer];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void WriteText(std::FILE* out, std::string_view text, const char* stream) {
  ClearErrors();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size()) Failed(stream, errno);
  if (std::ferror(out)) Failed(stream, errno);
}

void FinishOutput(std::FILE* out, const char* stream) {
  ClearErrors();
  if (std::fflush(out) != 0 || std::ferror(out)) Failed(stream, errno);
}

}  // namespace vtx::tools
