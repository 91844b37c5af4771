#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vtx::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the scope.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` as the whole content of the file `name` in this folder and answers its path.
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// The path as the ports take it.
std::u16string WidePath(const std::filesystem::path& path);

}  // namespace vtx::test
