#include "platform/emulated/capture_check.h"

#include <map>
#include <set>
#include <system_error>

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/portable/capture_record.h"

namespace vtx::platform::emulated {
namespace {

using portable::CapturedFile;
using portable::CaptureRecord;

constexpr char kAltered[] = "the capture was changed after it was written";

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string Relative(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::u8string text = path.lexically_relative(folder).generic_u8string();
  return std::string(text.begin(), text.end());
}

std::string KindOf(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::symlink: return "a link";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    default: return "neither a file nor a folder";
  }
}

// The file is read as the machine's files are, beneath the folder and through no link.
void CheckFile(MachineFileReader& files, const std::filesystem::path& path, const CapturedFile& recorded) {
  const std::optional<std::vector<std::uint8_t>> bytes = files.Read(path);
  if (!bytes) throw MachineError(path, 0, "is missing, though the capture's record lists it: the capture is incomplete");
  if (bytes->size() != recorded.size)
    throw MachineError(path, 0,
                       "holds " + std::to_string(bytes->size()) + " bytes, the capture wrote " +
                           std::to_string(recorded.size) + ": the capture is cut short or was changed");
  const portable::Sha256Digest digest = portable::Sha256Of(*bytes);
  if (digest != recorded.digest)
    throw MachineError(path, 0,
                       "differs from what the capture wrote (SHA-256 " + portable::Sha256Text(digest) + ", recorded " +
                           portable::Sha256Text(recorded.digest) + "): " + kAltered);
}

}  // namespace

std::vector<std::string> CheckCapture(const std::filesystem::path& folder) {
  const std::filesystem::path marker = folder / portable::kUnfinishedCaptureFileName;
  if (Exists(marker))
    throw MachineError(marker, 0,
                       "marks an unfinished capture: it stopped before it was complete (it was ended, or a write "
                       "failed) and holds only part of the machine; take the capture again");
  const std::filesystem::path record_file = folder / portable::kCaptureRecordFileName;
  if (!Exists(record_file)) return {};
  // The check reads every file of the capture once more: it has a bound of all files of its own.
  MachineFileReader reader(folder);
  const std::optional<std::vector<std::uint8_t>> bytes = reader.Read(record_file);
  if (!bytes) throw MachineError(record_file, 0, "cannot be read");
  portable::CaptureRecordError error;
  const std::optional<CaptureRecord> record =
      portable::ReadCaptureRecord(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
  if (!record) throw MachineError(record_file, error.line, error.reason);

  std::set<std::string> folders(record->folders.begin(), record->folders.end());
  std::map<std::string, const CapturedFile*> files;
  for (const CapturedFile& file : record->files) files[file.path] = &file;

  // What the folder holds, without following any link: each entry must be one the record lists,
  // as the kind it lists.
  std::set<std::string> seen;
  std::error_code walk_error;
  for (std::filesystem::recursive_directory_iterator entry(folder, walk_error), end; !walk_error && entry != end;
       entry.increment(walk_error)) {
    const std::filesystem::path& path = entry->path();
    const std::string relative = Relative(path, folder);
    if (relative == portable::kCaptureRecordFileName) continue;
    std::error_code status_error;
    const std::filesystem::file_type type = entry->symlink_status(status_error).type();
    if (status_error) throw MachineError(path, 0, "cannot be read: " + status_error.message());
    const bool listed = type == std::filesystem::file_type::directory ? folders.count(relative) != 0
                        : type == std::filesystem::file_type::regular ? files.count(relative) != 0
                                                                      : false;
    if (!listed) {
      if (type != std::filesystem::file_type::directory && type != std::filesystem::file_type::regular)
        throw MachineError(path, 0, "is " + KindOf(type) + ", which no capture holds: " + kAltered);
      throw MachineError(
          path, 0,
          std::string("is not in the capture's record (") + portable::kCaptureRecordFileName + "): " + kAltered);
    }
    seen.insert(relative);
  }
  if (walk_error) throw MachineError(folder, 0, "cannot be read: " + walk_error.message());
  for (const std::string& made : record->folders)
    if (seen.count(made) == 0)
      throw MachineError(folder / std::filesystem::u8path(made), 0,
                         "is missing, though the capture's record lists it: the capture is incomplete");
  for (const CapturedFile& file : record->files) {
    const std::filesystem::path path = folder / std::filesystem::u8path(file.path);
    if (seen.count(file.path) == 0)
      throw MachineError(path, 0, "is missing, though the capture's record lists it: the capture is incomplete");
    CheckFile(reader, path, file);
  }
  return record->notes;
}

}  // namespace vtx::platform::emulated
