#include "platform/portable/machine_folder_path.h"

#include "platform/portable/utf_strings.h"

namespace vtx::platform::portable {

bool IsWindowsNameable([[maybe_unused]] const std::filesystem::path& path) {
#ifdef _WIN32
  return true;
#else
  return IsUtf8(path.native());
#endif
}

std::optional<std::string> MachineFolderPathProblem(const std::filesystem::path& path) {
  if (!IsWindowsNameable(path)) return std::string(kNotWindowsText);
  if (path.native().find('"') != std::filesystem::path::string_type::npos)
    return "holds a double quote, which no Windows path can hold: the machine's programs could not be started from it";
  return std::nullopt;
}

}  // namespace vtx::platform::portable
