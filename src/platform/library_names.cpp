#include "platform/library_names.h"

#include <cstddef>

#include "platform/portable/ascii_case.h"

namespace vtx::platform {
namespace {

constexpr std::string_view kWindowsSuffix = ".dll";

}  // namespace

std::string LinuxLibraryName(std::string_view windows_name) {
  const std::size_t slash = windows_name.find_last_of("/\\");
  const std::size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view folder = windows_name.substr(0, base_start);
  const std::string_view base = windows_name.substr(base_start);
  if (base.size() <= kWindowsSuffix.size() || !portable::EndsWithIgnoringAsciiCase(base, kWindowsSuffix))
    return std::string(windows_name);
  std::string name(folder);
  name += "lib";
  name += base.substr(0, base.size() - kWindowsSuffix.size());
  name += ".so";
  return name;
}

}  // namespace vtx::platform
