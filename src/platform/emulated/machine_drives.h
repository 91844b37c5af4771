#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error_codes.h"

namespace vtx::platform::emulated {

// The folder of a machine folder that holds its drives.
inline constexpr char16_t kDrivesFolderName[] = u"drives";

// The drives of an emulated machine: drive X: is the folder "x" (or "X") of the machine's
// drives folder. Every file and program path of the machine goes through MapPath.
class MachineDrives {
 public:
  // The drives of the machine in `machine_folder`, its folder "drives".
  explicit MachineDrives(const std::filesystem::path& machine_folder);

  // The host path of an absolute machine path ("C:\dir\file", "C:/dir/file", "\\?\C:\dir\file";
  // "C:file" counts from the drive's root). "." and ".." are resolved here and ".." stops at the
  // drive's root, so no path leaves the machine. Each existing component is matched without
  // regard to ASCII case, as Windows does; the rest is kept as written. A component holding a
  // character that Windows refuses in names (a colon among them) answers kErrorInvalidName; a
  // path through a symbolic link (or a junction) inside the machine folder, the drives folder
  // and the drive's folder included, answers kErrorAccessDenied, wherever the link points, since
  // nothing of a machine is read from outside its folder (the files port opens the mapped path
  // again below the machine folder, so a link made after this look is not followed either);
  // anything else that is no absolute path of the machine (a relative path, a UNC or device
  // path, a drive the machine lacks) answers kErrorPathNotFound. `host_path` is untouched on
  // failure.
  Status MapPath(std::u16string_view windows_path, std::u16string& host_path) const;

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  // The machine folder, below which every mapped path lies.
  [[nodiscard]] const std::filesystem::path& machine_folder() const { return machine_folder_; }

 private:
  std::filesystem::path machine_folder_;
  std::filesystem::path folder_;
};

}  // namespace vtx::platform::emulated
