#include "platform/posix/executable_path.h"

#include <unistd.h>

#include <vector>

namespace vtx::platform::posix {

std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t written = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (written < 0) return {};
    if (static_cast<std::size_t>(written) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(written));
    if (buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vtx::platform::posix
