#pragma once

#include <filesystem>
#include <string_view>

namespace vtx::test {

// A new, empty folder below the system's temporary folder, removed with everything in it at the
// end of the scope.
class TempFolder {
 public:
  explicit TempFolder(std::string_view purpose = "test");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vtx::test
