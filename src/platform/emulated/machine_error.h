#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vtx::platform::emulated {

// A machine folder that cannot be used: the file (and, for a malformed line, the line, counted
// from 1) and what is wrong with it. The message reads "FILE:LINE: REASON", or "FILE: REASON"
// when no line is to blame.
class MachineError : public std::runtime_error {
 public:
  MachineError(const std::filesystem::path& file, std::size_t line, const std::string& reason);

  [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
  [[nodiscard]] std::size_t line() const noexcept { return line_; }
  // What is wrong, without the file and line: it may echo pieces of the file's content.
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

 private:
  std::filesystem::path file_;
  std::size_t line_;
  std::string reason_;
};

// A machine file that is used, but most likely not as its writer meant: the file and what is
// suspicious about it. The tools show each on standard error.
struct MachineWarning {
  std::filesystem::path file;
  std::string message;
};

}  // namespace vtx::platform::emulated
