#include "machine_folder.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "quoted_text.h"
#include "tool_error.h"

namespace vtx::inspect::capture {
namespace {

std::string Shown(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return tools::Quoted(std::string(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::filesystem::path Below(const std::filesystem::path& folder, const std::string& relative) {
  return folder / std::filesystem::u8path(relative);
}

// Whether `inner` is `outer` or lies below it.
bool Inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto a = inner.begin();
  for (auto b = outer.begin(); b != outer.end(); ++a, ++b) {
    if (b->empty() && std::next(b) == outer.end()) break;  // a trailing separator
    if (a == inner.end() || *a != *b) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path CheckCaptureFolder(const std::string& folder, const std::string& machine_folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(std::filesystem::u8path(folder), error);
  if (error) throw tools::ToolError("capture folder " + tools::Quoted(folder) + ": " + error.message());
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status))
      throw tools::ToolError("capture folder " + Shown(path) + " exists and is no folder");
    if (!std::filesystem::is_empty(path, error) || error)
      throw tools::ToolError("capture folder " + Shown(path) + " exists and is not empty; name a new or empty folder");
  }
  if (!machine_folder.empty()) {
    const std::filesystem::path machine =
        std::filesystem::weakly_canonical(std::filesystem::u8path(machine_folder), error);
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (!error && Inside(target, machine))
      throw tools::ToolError("capture folder " + Shown(path) + " lies inside the machine being captured, which a " +
                             "capture leaves as it is");
  }
  return path;
}

void WriteMachineFolder(const std::filesystem::path& folder, const std::vector<MachineFile>& files) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw tools::ToolError("cannot make the capture folder " + Shown(folder) + ": " + error.message());
  for (const MachineFile& file : files) {
    const std::filesystem::path path = Below(folder, file.path);
    std::filesystem::create_directories(file.folder ? path : path.parent_path(), error);
    if (error) throw tools::ToolError("cannot make the folder " + Shown(path) + ": " + error.message());
    if (file.folder) continue;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    out.close();
    if (!out) throw tools::ToolError("cannot write " + Shown(path));
  }
}

}  // namespace vtx::inspect::capture
