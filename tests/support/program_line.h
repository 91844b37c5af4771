#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "frame/version_check.h"

namespace vtx::test {

// The module line a message gives for the running test program, written out rather than taken
// from the module's own line maker; `program` is its name without ".exe". A failure when the
// program's file name does not end in that name.
inline std::string ProgramModuleLine(std::string_view program) {
  // Appended piece by piece: GCC 12 warns falsely of overlapping copies in `"/" + std::string`.
#if defined(_WIN32)
  std::string suffix(1, '\\');
  suffix += program;
  suffix += ".exe";
#else
  std::string suffix(1, '/');
  suffix += program;
#endif
  const std::string file_name = ifc::ModuleFileName(nullptr);
  EXPECT_TRUE(file_name.size() > suffix.size() && file_name.ends_with(suffix)) << file_name;
  return "Module: " + file_name + "\n";
}

}  // namespace vtx::test
