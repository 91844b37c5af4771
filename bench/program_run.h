#pragma once

// Programs run as a user runs them, for the program-level benchmarks: a process started and
// waited for, its standard input read from a file and its output written to another (or to
// /dev/null), so that the time measured is the whole process's.

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The folder of this benchmark program, where the programs it runs are built.
std::filesystem::path ProgramFolder();

// Runs `program` with `arguments` (without the program's own name), standard input from
// `input`, standard output to `output` and standard error to /dev/null; waits for it and answers
// its exit status, or -1 when it could not be started or did not end by itself.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& input = "/dev/null", const std::filesystem::path& output = "/dev/null");

// A file in the temporary folder, removed again when the object ends.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& name, const std::string& content);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
