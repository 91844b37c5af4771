#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vtx::inspect::capture {

// A folder this process makes for itself beside `target`, named `TARGET.partial-XXXXXX` (made
// exclusively: a name that exists is never taken), private to the user (on Linux mode 0700, its
// files 0600; on Windows the user's default rights), and written only beneath itself: every
// folder and file below it is made new, never through a link or over a name that is there
// already. MoveInto puts it in the target's place in one step, once it is complete; a folder
// that is not moved is removed when this object ends. Each failure throws tools::ToolError
// naming the path and the system's reason ("No space left on device").
class NewFolder {
 public:
  explicit NewFolder(const std::filesystem::path& target);
  NewFolder(const NewFolder&) = delete;
  NewFolder& operator=(const NewFolder&) = delete;
  ~NewFolder();

  // `relative` uses '/' between components (UTF-8); its parents are made as needed.
  void MakeFolder(const std::string& relative);
  void WriteFile(const std::string& relative, std::span<const std::uint8_t> bytes);
  void RemoveFile(const std::string& relative);

  // Renames the folder to the target: a target that does not exist is made, an empty folder is
  // replaced; one that is anything else by then (a file, a link, a folder that was filled in the
  // meantime) is left as it is and the capture refused. The folder's contents are flushed to
  // the disk first.
  void MoveInto();

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  void MakeParents(const std::string& relative);

  std::filesystem::path target_;
  std::filesystem::path path_;
  std::set<std::string> made_;  // the folders made below it (a parent sorts before its children)
#if defined(_WIN32)
  std::vector<std::string> written_;  // the files written below it
#endif
  bool moved_ = false;
#if !defined(_WIN32)
  int descriptor_ = -1;  // the folder, opened as it was made
#endif
};

}  // namespace vtx::inspect::capture
