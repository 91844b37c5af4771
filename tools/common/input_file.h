#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/read_only_file.h"

namespace vtx::tools {

// A file read from start to end, or standard input; every read is checked, so that a folder, a
// closed standard input or a failing disk is an error rather than an empty input. The file is
// opened once and read through that handle. A named file must be a regular file (a FIFO, a
// socket or a device is refused at once, never waited for); standard input may be anything.
class InputFile {
 public:
  // `path` empty or "-" reads standard input (in binary mode). Throws ToolError when the file
  // cannot be opened, is no regular file, or standard input is closed.
  explicit InputFile(const std::string& path);
  InputFile(InputFile&&) noexcept = default;

  // The next line, without its line feed, into `line`; false (and `line` empty) at the end of the
  // input. A last line without a line feed is still a line. Of a line longer than `limit` bytes
  // only the first `limit` are kept and the rest is read past, so that one endless line cannot
  // take all memory; line_length() then says how long it was. Throws ToolError when reading fails.
  bool ReadLine(std::string& line, std::size_t limit = SIZE_MAX);

  // The same, as a view that holds until the next reading: into the bytes read when the line lies
  // whole among them, as nearly every line of a large read does, and into `spill` when not, so
  // that a line costs no copy of its own.
  bool ReadLine(std::string_view& line, std::string& spill, std::size_t limit = SIZE_MAX);

  // The length in bytes of the line ReadLine answered last, also of what it did not keep.
  [[nodiscard]] std::uint64_t line_length() const { return line_length_; }

  // How many reads of the file have brought bytes so far: lines that came in the same read
  // arrived at the same time.
  [[nodiscard]] std::uint64_t reads() const { return reads_; }

  // Has `hook` run before each read of the file but the first, which is where reading may wait
  // for more input: a program that answers lines as they come flushes its answers there, so
  // that whoever reads them has the answer to every line given before the program waits.
  void BeforeEachFurtherRead(std::function<void()> hook) { before_further_read_ = std::move(hook); }

  // The rest of the input, bytes as they are (for binary files). Throws ToolError when reading
  // fails or when more than `limit` bytes follow (an endless device, a file of another kind).
  std::vector<std::uint8_t> ReadAll(std::size_t limit = SIZE_MAX);

  // For messages: the path, quoted, or "standard input".
  [[nodiscard]] const std::string& name() const { return name_; }
  // The path as given, "-" for standard input.
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  bool Fill();

  platform::ReadOnlyFile file_;
  std::string name_;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  std::uint64_t line_length_ = 0;
  std::uint64_t reads_ = 0;
  std::function<void()> before_further_read_;
};

}  // namespace vtx::tools
