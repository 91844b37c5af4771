#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/file_version.h"
#include "platform/portable/elf_version_note.h"

namespace vtx::platform {
namespace {

// A module this size is damage, not a library; it is refused rather than read into memory.
constexpr std::uint64_t kLargestModuleFile = std::uint64_t{1} << 30;

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  [[nodiscard]] int get() const { return descriptor_; }

 private:
  int descriptor_;
};

FileVersion Problem(std::string problem) {
  FileVersion answer;
  answer.problem = std::move(problem);
  return answer;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

FileVersion ReadFileVersion(const std::string& path) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return Problem(Errno("cannot open the file"));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return Problem(Errno("cannot read the file"));
  if (!S_ISREG(status.st_mode)) return Problem("not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > kLargestModuleFile) return Problem("the file is too large");

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t read = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return Problem(Errno("cannot read the file"));
    if (read == 0) break;  // it shrank meanwhile: what there is is parsed, with its bounds
    done += static_cast<std::size_t>(read);
  }
  bytes.resize(done);

  portable::ElfVersionNote note = portable::ReadElfVersionNote(bytes);
  FileVersion answer;
  answer.text = std::move(note.version);
  answer.problem = std::move(note.problem);
  return answer;
}

}  // namespace vtx::platform
