#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace vtx::tools {

// What a ToolError was about, for an answer a program reads (the JSON a tool writes on failure).
enum class FailureKind { kFailed, kMachine, kInput, kOutput };

// "failed", "machine", "input", "output".
const char* FailureKindName(FailureKind kind);

// A failure of the tool itself (a file that cannot be read, output that cannot be written, a
// machine that cannot be used), as opposed to an answer of the code it drives. The message is
// printed after the tool's name; it never holds unescaped text from a file. `file` is the file it
// concerns as the user named it (or the machine's file, as the machine reader names it), when
// there is one.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message, FailureKind kind = FailureKind::kFailed,
                     std::optional<std::string> file = std::nullopt)
      : std::runtime_error(message), kind_(kind), file_(std::move(file)) {}

  [[nodiscard]] FailureKind kind() const noexcept { return kind_; }
  [[nodiscard]] const std::optional<std::string>& file() const noexcept { return file_; }

 private:
  FailureKind kind_;
  std::optional<std::string> file_;
};

inline const char* FailureKindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::kMachine: return "machine";
    case FailureKind::kInput: return "input";
    case FailureKind::kOutput: return "output";
    case FailureKind::kFailed: break;
  }
  return "failed";
}

}  // namespace vtx::tools
