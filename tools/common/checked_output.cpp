#include "checked_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "tool_error.h"

namespace vtx::tools {
namespace {

[[noreturn]] void Failed(const char* stream, int error) {
  std::string message = std::string("cannot write ") + stream;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw ToolError(message);
}

}  // namespace

void FailWritesToClosedPipes() {
#if defined(SIGPIPE)
  // Programs started from here (the installer) inherit the ignored signal: there, too, a write
  // to a closed pipe fails rather than ends the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

void WriteText(std::FILE* out, std::string_view text, const char* stream) {
  errno = 0;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size()) Failed(stream, errno);
  if (std::ferror(out)) Failed(stream, errno);
}

void FinishOutput(std::FILE* out, const char* stream) {
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) Failed(stream, errno);
}

}  // namespace vtx::tools
