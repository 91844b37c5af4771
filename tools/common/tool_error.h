#pragma once

#include <stdexcept>

namespace vtx::tools {

// A failure of the tool itself (a file that cannot be read, output that cannot be written, a
// machine that cannot be used), as opposed to an answer of the code it drives. The message is
// printed after the tool's name; it never holds unescaped text from a file.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vtx::tools
