#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/stat.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#endif

#include "quoted_text.h"
#include "tool_error.h"

namespace vtx::tools {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

bool StandardInputOpen() {
#if defined(_WIN32)
  const int descriptor = _fileno(stdin);
  if (descriptor < 0) return false;
  const intptr_t handle = _get_osfhandle(descriptor);
  return handle != -1 && handle != -2;
#else
  return ::fcntl(0, F_GETFD) != -1;
#endif
}

std::string Reason(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : std::string(); }

}  // namespace

InputFile::InputFile(const std::string& path) : buffer_(kChunkBytes) {
  if (path.empty() || path == "-") {
    name_ = "standard input";
    if (!StandardInputOpen()) throw ToolError("cannot read standard input: it is closed");
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    file_ = stdin;
    return;
  }
  // A path the user gave is shown whole: a cut one would not say which file failed.
  name_ = Quoted(path);
  // Windows refuses to open a folder with a bare "permission denied" and Linux opens it and fails
  // the first read: both say less than this.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    throw ToolError("cannot read " + name_ + ": it is a folder");
  errno = 0;
  owned_.reset(std::fopen(path.c_str(), "rb"));
  if (!owned_) throw ToolError("cannot read " + name_ + Reason(errno));
  file_ = owned_.get();
}

bool InputFile::Fill() {
  if (at_end_) return false;
  errno = 0;
  const std::size_t read = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (std::ferror(file_)) throw ToolError("cannot read " + name_ + Reason(errno));
  begin_ = 0;
  end_ = read;
  if (read == 0) at_end_ = true;
  return read > 0;
}

bool InputFile::ReadLine(std::string& line, std::size_t limit) {
  line.clear();
  line_length_ = 0;
  bool any = false;
  // Keeps what still fits below the limit and counts the rest.
  const auto keep = [&](std::string_view part) {
    line_length_ += part.size();
    if (line.size() < limit) line.append(part.substr(0, limit - line.size()));
  };
  for (;;) {
    if (begin_ == end_ && !Fill()) return any;
    any = true;
    const std::string_view chunk(buffer_.data() + begin_, end_ - begin_);
    const std::size_t feed = chunk.find('\n');
    if (feed != std::string_view::npos) {
      keep(chunk.substr(0, feed));
      begin_ += feed + 1;
      return true;
    }
    keep(chunk);
    begin_ = end_;
  }
}

std::vector<std::uint8_t> InputFile::ReadAll(std::size_t limit) {
  std::vector<std::uint8_t> bytes;
  const auto take = [&] {
    if (end_ - begin_ > limit - bytes.size())
      throw ToolError(name_ + " is too large: more than " + std::to_string(limit) + " bytes");
    bytes.insert(bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    begin_ = end_;
  };
  take();
  while (Fill()) take();
  return bytes;
}

}  // namespace vtx::tools
