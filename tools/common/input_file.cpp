#include "input_file.h"

#include <filesystem>
#include <string>
#include <string_view>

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

platform::ReadOnlyFile Opened(const std::string& path) {
  if (path.empty() || path == "-") {
    if (!StandardInputOpen()) throw ToolError("cannot read standard input: it is closed", FailureKind::kInput, "-");
    return platform::ReadOnlyFile::StandardInput();
  }
  // A named file is a file on a disk: a FIFO is refused without waiting for a writer that may
  // never come, and a device is not read without end. A pipe comes as standard input ("-").
  platform::ReadOnlyFile file(std::filesystem::u8path(path), platform::ReadOnlyFile::Accept::kRegularFile);
  if (!file.is_open()) throw ToolError("cannot read " + Quoted(path) + ": " + file.reason(), FailureKind::kInput, path);
  return file;
}

// A path the user gave is shown whole: a cut one would not say which file failed.
std::string NameOf(const std::string& path) {
  return path.empty() || path == "-" ? std::string("standard input") : Quoted(path);
}

}  // namespace

InputFile::InputFile(const std::string& path)
    : file_(Opened(path)), name_(NameOf(path)), path_(path.empty() ? std::string("-") : path), buffer_(kChunkBytes) {}

bool InputFile::Fill() {
  if (at_end_) return false;
  if (reads_ > 0 && before_further_read_) before_further_read_();
  std::size_t read = 0;
  if (!file_.Read(buffer_.data(), buffer_.size(), read))
    throw ToolError("cannot read " + name_ + ": " + file_.reason(), FailureKind::kInput, path_);
  begin_ = 0;
  end_ = read;
  if (read == 0) at_end_ = true;
  if (read > 0) ++reads_;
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

bool InputFile::ReadLine(std::string_view& line, std::string& spill, std::size_t limit) {
  const std::string_view chunk(buffer_.data() + begin_, end_ - begin_);
  if (const std::size_t feed = chunk.find('\n'); feed != std::string_view::npos && feed <= limit) {
    line = chunk.substr(0, feed);
    line_length_ = feed;
    begin_ += feed + 1;
    return true;
  }
  const bool any = ReadLine(spill, limit);
  line = spill;
  return any;
}

std::vector<std::uint8_t> InputFile::ReadAll(std::size_t limit) {
  // A file that says it is larger is refused before any of it is read.
  if (const auto size = file_.size(); size && *size > limit && begin_ == 0 && end_ == 0)
    throw ToolError(name_ + " is too large: " + std::to_string(*size) + " bytes, more than " + std::to_string(limit),
                    FailureKind::kInput, path_);
  std::vector<std::uint8_t> bytes;
  const auto take = [&] {
    if (end_ - begin_ > limit - bytes.size())
      throw ToolError(name_ + " is too large: more than " + std::to_string(limit) + " bytes", FailureKind::kInput,
                      path_);
    bytes.insert(bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    begin_ = end_;
  };
  take();
  while (Fill()) take();
  return bytes;
}

}  // namespace vtx::tools
