#include "new_folder.h"

#include <system_error>
#include <vector>

#include "quoted_text.h"
#include "tool_error.h"

#if defined(_WIN32)
#include <windows.h>

#include <random>

#include "frame/error_names.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace vtx::inspect::capture {
namespace {

constexpr char kPartial[] = ".partial-";

std::string Shown(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return tools::Quoted(std::string(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::vector<std::string> Components(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relative.find('/', start);
    parts.push_back(relative.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

#if defined(_WIN32)

std::string Reason(DWORD code) { return "error " + DescribeError(static_cast<std::uint32_t>(code)); }

std::wstring Native(const std::filesystem::path& folder, const std::string& relative) {
  std::wstring path = (folder / std::filesystem::u8path(relative)).wstring();
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

struct ClosedHandle {
  HANDLE handle;
  ~ClosedHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

#else

std::string Reason(int error) { return std::strerror(error); }

// A descriptor this scope owns.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int opened) : fd(opened) {}
  Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

#endif

}  // namespace

void NewFolder::MakeParents(const std::string& relative) {
  const std::vector<std::string> parts = Components(relative);
  std::string walked;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    walked += (walked.empty() ? "" : "/") + parts[i];
    MakeFolder(walked);
  }
}

#if defined(_WIN32)

NewFolder::NewFolder(const std::filesystem::path& target) : target_(target) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    swprintf(suffix, 16, L"%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    std::filesystem::path candidate = target_;
    candidate += kPartial;
    candidate += suffix;
    // The folder's rights are those it inherits, the user's default; CreateDirectoryW never
    // takes a name that exists.
    if (CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS)
      throw tools::ToolError("cannot make the capture folder " + Shown(candidate) + ": " + Reason(error));
  }
  throw tools::ToolError("cannot make the capture folder beside " + Shown(target_) + ": every name tried exists");
}

NewFolder::~NewFolder() {
  if (moved_ || path_.empty()) return;
  // Only what was made here, each name itself: a link put in its place (a junction) is removed,
  // never what it points at. What another process added keeps the folder, with its marker.
  for (auto file = written_.rbegin(); file != written_.rend(); ++file) DeleteFileW(Native(path_, *file).c_str());
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
    RemoveDirectoryW(Native(path_, *folder).c_str());
  RemoveDirectoryW(path_.wstring().c_str());
}

void NewFolder::MakeFolder(const std::string& relative) {
  if (made_.count(relative) != 0) return;
  MakeParents(relative);
  const std::wstring path = Native(path_, relative);
  if (!CreateDirectoryW(path.c_str(), nullptr))
    throw tools::ToolError("cannot make the folder " + Shown(path) + ": " + Reason(GetLastError()));
  made_.insert(relative);
}

void NewFolder::WriteFile(const std::string& relative, std::span<const std::uint8_t> bytes) {
  MakeParents(relative);
  const std::wstring path = Native(path_, relative);
  // CREATE_NEW: never a name that exists, a link included, which is then not followed.
  const ClosedHandle file{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE)
    throw tools::ToolError("cannot write " + Shown(path) + ": " + Reason(GetLastError()));
  written_.push_back(relative);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(file.handle, bytes.data() + at, piece, &written, nullptr) || written == 0)
      throw tools::ToolError("cannot write " + Shown(path) + ": " + Reason(GetLastError()));
    at += written;
  }
  if (!FlushFileBuffers(file.handle))
    throw tools::ToolError("cannot write " + Shown(path) + ": " + Reason(GetLastError()));
}

void NewFolder::RemoveFile(const std::string& relative) {
  const std::wstring path = Native(path_, relative);
  if (!DeleteFileW(path.c_str()))
    throw tools::ToolError("cannot remove " + Shown(path) + ": " + Reason(GetLastError()));
  std::erase(written_, relative);
}

void NewFolder::MoveInto() {
  const std::wstring target = target_.wstring();
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // An empty folder (no link) gives way; RemoveDirectoryW refuses one that is not empty.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      throw tools::ToolError("capture folder " + Shown(target_) +
                             " became a file or a link while the capture ran; nothing was written there");
    if (!RemoveDirectoryW(target.c_str()))
      throw tools::ToolError("capture folder " + Shown(target_) + " is no longer empty (or cannot be replaced): " +
                             Reason(GetLastError()) + "; nothing was written there");
  }
  if (!MoveFileExW(path_.wstring().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
    throw tools::ToolError("cannot put the capture in place as " + Shown(target_) + ": " + Reason(GetLastError()) +
                           "; nothing was written there");
  moved_ = true;
}

#else

NewFolder::NewFolder(const std::filesystem::path& target) : target_(target) {
  std::string name = target_.native() + kPartial + "XXXXXX";
  // mkdtemp makes the folder exclusively, with mode 0700.
  if (::mkdtemp(name.data()) == nullptr)
    throw tools::ToolError("cannot make the capture folder " + Shown(name) + ": " + Reason(errno));
  path_ = name;
  const int opened = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (opened < 0 || ::fstat(opened, &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
    const int error = errno;
    // Not the folder made: leave whatever it is alone.
    if (opened >= 0) ::close(opened);
    path_.clear();
    throw tools::ToolError("cannot open the capture folder " + Shown(name) + ": " +
                           (opened < 0 ? Reason(error) : std::string("it was replaced")));
  }
  descriptor_ = opened;
  // Exactly 0700, whatever the umask took from it.
  if (::fchmod(descriptor_, kFolderMode) != 0) {
    const int error = errno;
    ::close(descriptor_);
    descriptor_ = -1;
    ::rmdir(name.c_str());
    path_.clear();
    throw tools::ToolError("cannot make the capture folder " + Shown(name) + ": " + Reason(error));
  }
}

NewFolder::~NewFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (moved_ || path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);  // removes links, follows none
}

namespace {

// The folder `relative` below `root`, opened component by component without following a link.
Descriptor OpenBelow(int root, const std::vector<std::string>& parts, std::size_t count) {
  Descriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  for (std::size_t i = 0; i < count && current.fd >= 0; ++i) {
    Descriptor next(::openat(current.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::swap(current.fd, next.fd);
  }
  return current;
}

}  // namespace

void NewFolder::MakeFolder(const std::string& relative) {
  if (made_.count(relative) != 0) return;
  MakeParents(relative);
  const std::vector<std::string> parts = Components(relative);
  const Descriptor parent = OpenBelow(descriptor_, parts, parts.size() - 1);
  const std::filesystem::path shown = path_ / std::filesystem::u8path(relative);
  if (parent.fd < 0 || ::mkdirat(parent.fd, parts.back().c_str(), kFolderMode) != 0)
    throw tools::ToolError("cannot make the folder " + Shown(shown) + ": " + Reason(errno));
  const Descriptor made(::openat(parent.fd, parts.back().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // The mode exactly, whatever the umask.
  if (made.fd < 0 || ::fchmod(made.fd, kFolderMode) != 0)
    throw tools::ToolError("cannot make the folder " + Shown(shown) + ": " + Reason(errno));
  made_.insert(relative);
}

void NewFolder::WriteFile(const std::string& relative, std::span<const std::uint8_t> bytes) {
  MakeParents(relative);
  const std::vector<std::string> parts = Components(relative);
  const Descriptor parent = OpenBelow(descriptor_, parts, parts.size() - 1);
  const std::filesystem::path shown = path_ / std::filesystem::u8path(relative);
  const auto fail = [&] { throw tools::ToolError("cannot write " + Shown(shown) + ": " + Reason(errno)); };
  if (parent.fd < 0) fail();
  const Descriptor file(
      ::openat(parent.fd, parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
  if (file.fd < 0 || ::fchmod(file.fd, kFileMode) != 0) fail();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t written = ::write(file.fd, bytes.data() + at, bytes.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      fail();
    }
    at += static_cast<std::size_t>(written);
  }
  if (::fsync(file.fd) != 0) fail();
}

void NewFolder::RemoveFile(const std::string& relative) {
  const std::vector<std::string> parts = Components(relative);
  const Descriptor parent = OpenBelow(descriptor_, parts, parts.size() - 1);
  if (parent.fd < 0 || ::unlinkat(parent.fd, parts.back().c_str(), 0) != 0)
    throw tools::ToolError("cannot remove " + Shown(path_ / std::filesystem::u8path(relative)) + ": " + Reason(errno));
}

void NewFolder::MoveInto() {
  if (::fsync(descriptor_) != 0)
    throw tools::ToolError("cannot write the capture folder " + Shown(path_) + ": " + Reason(errno));
  // rename replaces an empty folder in one step, and refuses a folder that is not empty (it was
  // filled in the meantime), a file, or a link, which it does not follow.
  if (::rename(path_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (error == ENOTEMPTY || error == EEXIST)
      throw tools::ToolError("capture folder " + Shown(target_) +
                             " is no longer empty: something was put there while the capture ran; nothing was "
                             "written there");
    if (error == ENOTDIR)
      throw tools::ToolError("capture folder " + Shown(target_) +
                             " became a file or a link while the capture ran; nothing was written there");
    throw tools::ToolError("cannot put the capture in place as " + Shown(target_) + ": " + Reason(error) +
                           "; nothing was written there");
  }
  moved_ = true;
}

#endif

}  // namespace vtx::inspect::capture
