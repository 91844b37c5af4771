#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <system_error>

namespace vtx::test {

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device entropy;
  const std::string name = "gamification-test-" + std::to_string(entropy()) + "-" + std::to_string(counter++);
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file_path = path_ / std::filesystem::path(std::string(name));
  std::ofstream file(file_path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  EXPECT_TRUE(file.good()) << "cannot write " << file_path.string();
  return file_path;
}

std::u16string WidePath(const std::filesystem::path& path) { return path.u16string(); }

}  // namespace vtx::test
