#include "machine_folder.h"

#include <algorithm>
#include <system_error>

#include "platform/portable/capture_record.h"
#include "platform/portable/machine_folder_path.h"
#include "platform/portable/sha256.h"
#include "quoted_text.h"
#include "tool_error.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vtx::inspect::capture {
namespace {

namespace portable = platform::portable;

std::string Shown(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return tools::Quoted(std::string(reinterpret_cast<const char*>(text.data()), text.size()));
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
#if defined(_WIN32)
  // Windows file names compare without regard to case: both upper-cased by the system's Unicode
  // table, as the file system does it (CompareStringOrdinal does the same, but Windows XP lacks it).
  std::wstring left = a.wstring(), right = b.wstring();
  if (left.size() != right.size()) return false;
  CharUpperBuffW(left.data(), static_cast<DWORD>(left.size()));
  CharUpperBuffW(right.data(), static_cast<DWORD>(right.size()));
  return left == right;
#else
  return a == b;
#endif
}

// Whether `inner` is `outer` or lies below it; both resolved.
bool Inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto a = inner.begin();
  for (auto b = outer.begin(); b != outer.end(); ++a, ++b) {
    if (b->empty() && std::next(b) == outer.end()) break;  // a trailing separator
    if (a == inner.end() || !SameName(*a, *b)) return false;
  }
  return true;
}

// The places the machine's files lie in, as the system resolves them: the folder itself, and
// where a link among its top entries or among its drives leads.
std::vector<std::filesystem::path> MachinePlaces(const std::filesystem::path& machine) {
  std::error_code error;
  std::vector<std::filesystem::path> places;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(machine, error);
  if (error) return places;
  places.push_back(resolved);
  for (const std::filesystem::path& folder : {resolved, resolved / "drives"}) {
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      std::error_code status_error;
      if (!entry->is_symlink(status_error)) continue;
      const std::filesystem::path target = std::filesystem::canonical(entry->path(), status_error);
      if (!status_error) places.push_back(target);
    }
    error.clear();
  }
  return places;
}

}  // namespace

std::filesystem::path CheckCaptureFolder(const std::string& folder, const std::string& machine_folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(std::filesystem::u8path(folder), error);
  if (error) throw tools::ToolError("capture folder " + tools::Quoted(folder) + ": " + error.message());
  // What the machine loader refuses, the capture does not write.
  if (const auto problem = portable::MachineFolderPathProblem(path))
    throw tools::ToolError("capture folder " + Shown(path) + " " + *problem + "; --machine could not replay it");
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (std::filesystem::is_symlink(status))
    throw tools::ToolError("capture folder " + Shown(path) + " is a link; name a new or empty folder");
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status))
      throw tools::ToolError("capture folder " + Shown(path) + " exists and is no folder");
    if (!std::filesystem::is_empty(path, error) || error)
      throw tools::ToolError("capture folder " + Shown(path) + " exists and is not empty; name a new or empty folder");
  }
  if (!machine_folder.empty()) {
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (!error)
      for (const std::filesystem::path& place : MachinePlaces(std::filesystem::u8path(machine_folder)))
        if (Inside(target, place))
          throw tools::ToolError("capture folder " + Shown(path) +
                                 " lies inside the machine being captured, which a capture leaves as it is");
  }
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) throw tools::ToolError("cannot make the capture folder " + Shown(path) + ": " + error.message());
  return path;
}

void StartMachineFolder(NewFolder& folder) {
  const std::string marker = portable::UnfinishedCaptureText();
  folder.WriteFile(portable::kUnfinishedCaptureFileName,
                   std::span(reinterpret_cast<const std::uint8_t*>(marker.data()), marker.size()));
}

void WriteMachineFolder(NewFolder& folder, const std::vector<MachineFile>& files,
                        const std::vector<std::string>& notes) {
  portable::CaptureRecord record;
  record.notes = notes;
  const auto add_parents = [&](const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      const std::string parent = path.substr(0, slash);
      if (std::find(record.folders.begin(), record.folders.end(), parent) == record.folders.end())
        record.folders.push_back(parent);
    }
  };
  for (const MachineFile& file : files) {
    if (const auto problem = portable::CapturedPathProblem(file.path))
      throw tools::ToolError("cannot write " + tools::Quoted(file.path) + " into the capture: " + *problem);
    add_parents(file.path);
    if (file.folder) {
      folder.MakeFolder(file.path);
      if (std::find(record.folders.begin(), record.folders.end(), file.path) == record.folders.end())
        record.folders.push_back(file.path);
      continue;
    }
    folder.WriteFile(file.path, file.bytes);
    record.files.push_back({file.path, file.bytes.size(), portable::Sha256Of(file.bytes)});
  }
  const std::string text = portable::CaptureRecordText(record);
  folder.WriteFile(portable::kCaptureRecordFileName,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  folder.RemoveFile(portable::kUnfinishedCaptureFileName);
  folder.MoveInto();
}

void WriteCapture(const std::filesystem::path& target, const std::vector<MachineFile>& files,
                  const std::vector<std::string>& notes) {
  NewFolder folder(target);
  StartMachineFolder(folder);
  WriteMachineFolder(folder, files, notes);
}

}  // namespace vtx::inspect::capture
