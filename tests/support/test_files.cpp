/*
 * Writes test input byte for byte, replacing an older file, and turns paths into UTF-16.
 */
#include "test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vtx::test {

std::filesystem::path WriteTestFile(const std::filesystem::path& folder, std::string_view name,
                                    std::string_view bytes) {
  const std::filesystem::path file_path = folder / std::filesystem::path(std::string(name));
  std::ofstream file(file_path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  file.close();
  EXPECT_TRUE(file.good()) << "cannot write " << file_path.string();
  return file_path;
}

std::u16string WidePath(const std::filesystem::path& path) { return path.u16string(); }

}  // namespace vtx::test
