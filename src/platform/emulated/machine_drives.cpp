#include "platform/emulated/machine_drives.h"

#include <optional>
#include <system_error>
#include <vector>

#include "platform/emulated/machine_links.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

constexpr std::u16string_view kLongPathPrefix = u"\\\\?\\";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Characters Windows refuses in file names. A drive or stream colon inside a component would
// also let the host's path joining leave the machine.
bool IsValidName(std::u16string_view name) {
  for (char16_t c : name)
    if (c < 0x20 || c == u':' || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
      return false;
  return true;
}

// The UTF-16 form of a host path, none when it has none: on Linux a name is bytes, which need
// not be UTF-8 (the conversion would throw).
std::optional<std::u16string> HostText(const std::filesystem::path& path) {
#ifndef _WIN32
  if (!portable::IsUtf8(path.native())) return std::nullopt;
#endif
  return path.u16string();
}

// The entry of `folder` whose name equals `name` but for ASCII case; `name` itself when it
// exists or when none does. A host name that is no text matches nothing.
std::filesystem::path MatchEntry(const std::filesystem::path& folder, const std::u16string& name) {
  std::error_code error;
  std::filesystem::path exact = folder / name;
  if (std::filesystem::exists(exact, error)) return exact;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::optional<std::u16string> entry_name = HostText(entry->path().filename());
    if (entry_name && portable::EqualsIgnoringAsciiCase(*entry_name, name)) return entry->path();
  }
  return exact;
}

// Names that UTF-16 cannot carry to the host: a lone surrogate has no UTF-8 form.
bool HasLoneSurrogate(std::u16string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

MachineDrives::MachineDrives(const std::filesystem::path& machine_folder)
    : machine_folder_(machine_folder), folder_(machine_folder / kDrivesFolderName) {}

Status MachineDrives::MapPath(std::u16string_view windows_path, std::u16string& host_path) const {
  std::u16string_view path = windows_path;
  if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) path.remove_prefix(kLongPathPrefix.size());
  if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != u':') return kErrorPathNotFound;

  const std::u16string letter(1, portable::FoldAscii(path[0]));
  if (IsLink(folder_)) return kErrorAccessDenied;
  std::filesystem::path drive = MatchEntry(folder_, letter);
  if (IsLink(drive)) return kErrorAccessDenied;
  std::error_code error;
  if (!std::filesystem::is_directory(drive, error)) return kErrorPathNotFound;

  std::vector<std::u16string> names;
  path.remove_prefix(2);
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view name = path.substr(0, end);
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      if (!IsValidName(name) || HasLoneSurrogate(name)) return kErrorInvalidName;
      names.emplace_back(name);
    }
    path.remove_prefix(end < path.size() ? end + 1 : end);
  }

  std::filesystem::path mapped = drive;
  bool exists = true;
  for (const std::u16string& name : names) {
    if (exists) {
      mapped = MatchEntry(mapped, name);
      if (IsLink(mapped)) return kErrorAccessDenied;
      exists = std::filesystem::exists(mapped, error);
    } else {
      mapped /= name;
    }
  }
  // The machine refuses a folder that is no text when it is read; drives made otherwise, or a
  // name that changed since, can still give a path without a UTF-16 form.
  std::optional<std::u16string> text = HostText(mapped);
  if (!text) return kErrorInvalidName;
  host_path = std::move(*text);
  return kErrorSuccess;
}

}  // namespace vtx::platform::emulated
