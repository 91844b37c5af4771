#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error_codes.h"

namespace vtx::platform::emulated {

// The drives of an emulated machine: drive X: is the folder "x" (or "X") of the machine's
// drives folder. Every file and program path of the machine goes through MapPath.
class MachineDrives {
 public:
  explicit MachineDrives(std::filesystem::path drives_folder);

  // The host path of an absolute machine path ("C:\dir\file", "C:/dir/file", "\\?\C:\dir\file";
  // "C:file" counts from the drive's root). "." and ".." are resolved here and ".." stops at the
  // drive's root, so no path leaves the machine. Each existing component is matched without
  // regard to ASCII case, as Windows does; the rest is kept as written. A component holding a
  // character that Windows refuses in names (a colon among them) answers kErrorInvalidName;
  // anything else that is no absolute path of the machine (a relative path, a UNC or device
  // path, a drive the machine lacks) answers kErrorPathNotFound. `host_path` is untouched on
  // failure.
  Status MapPath(std::u16string_view windows_path, std::u16string& host_path) const;

  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace vtx::platform::emulated
