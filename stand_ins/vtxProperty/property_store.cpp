#include "property_store.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#endif

#include "platform/portable/key_value_line.h"
#include "platform/read_only_file.h"
#include "recheck_interval.h"

namespace vtx::settings::stand_in {
namespace {

// The folder as the environment spells it: a path is made of it only when the file is looked at.
std::optional<std::filesystem::path::string_type> MachineFolder() {
#if defined(_WIN32)
  // The process environment itself, not the C runtime's copy, so that what a host sets with
  // SetEnvironmentVariableW is seen.
  wchar_t name[sizeof kMachineSetting];
  for (std::size_t i = 0; i < sizeof kMachineSetting; ++i) name[i] = static_cast<wchar_t>(kMachineSetting[i]);
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, folder.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  folder.resize(length);
  return folder;
#else
  const char* folder = std::getenv(kMachineSetting);
  if (folder == nullptr || folder[0] == '\0') return std::nullopt;
  return std::string(folder);
#endif
}

}  // namespace

PropertyValue FindProperty(std::string_view store_text, std::string_view name) {
  PropertyValue result{Lookup::kPropertyMissing, 0};
  // UTF-8 with or without its byte-order mark, as every text file of the machine; the machine
  // refuses a store in UTF-16 when it loads.
  constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
  if (store_text.starts_with(kUtf8ByteOrderMark)) store_text.remove_prefix(kUtf8ByteOrderMark.size());
  while (!store_text.empty()) {
    const std::size_t end = store_text.find('\n');
    std::string_view line = store_text.substr(0, end);
    store_text.remove_prefix(end == std::string_view::npos ? store_text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The machine's key=value rule; a line without '=' is passed over, since a call cannot
    // refuse the store (the machine refuses it when it is loaded).
    const platform::portable::KeyValueLine<char> setting = platform::portable::ReadKeyValueLine(line);
    if (setting.kind != platform::portable::KeyValueLineKind::kPair ||
        !platform::portable::SameKeyName(setting.name, name))
      continue;

    std::string_view text = setting.value;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size() || text.empty()) {
      result = {Lookup::kInvalid, 0};
    } else {
      result = {Lookup::kFound, value};
    }
  }
  return result;
}

namespace {

// A store is a few lines; far more than that is no store.
constexpr std::uint64_t kLargestStore = 1u << 20;

// Nothing for a store that is missing, unreadable, larger than a store can be, or no regular
// file: a FIFO would hold the call until a writer came, a device would answer no end of bytes. A
// link in the machine folder is not followed, as nothing of a machine is read through one.
std::optional<std::string> ReadStoreFile(const std::filesystem::path& file_path) {
  platform::ReadOnlyFile file(file_path.parent_path(), file_path, platform::ReadOnlyFile::Accept::kRegularFile);
  const std::optional<std::vector<std::uint8_t>> bytes = file.ReadAll(kLargestStore);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

#if !defined(_WIN32)

// A file's status can only vouch for its text once it is older than the coarsest timestamp a
// file system keeps (two seconds on FAT) plus the lag of the kernel's coarse clock: a write
// within that window may leave every field unchanged. Text read so soon after a change is
// used once and read again next time.
constexpr std::time_t kSettledSeconds = 3;

// What identifies one version of the file: a write changes the size or the times (the change
// time cannot be set back), a replacement the inode.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileVersion Of(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
  }
  friend bool operator==(const FileVersion& a, const FileVersion& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
  }
};

#endif

// One look at the store and what it found: the answer of every call until the interval has
// passed or the machine folder changes.
struct StoreReading {
  std::filesystem::path::string_type folder;  // as the environment spelt it
  std::filesystem::path::string_type path;
  bool looked = false;  // the members below hold a look at `path`
  StoreClock::time_point looked_at{};
  bool present = false;
  std::string text;
#if !defined(_WIN32)
  FileVersion version;
  bool settled = false;  // `text` is this version's and may be used again
#endif
};

// Looks at the file and leaves what it holds in `reading` (its path is still the last look's).
void LookAtStore(StoreReading& reading, const std::filesystem::path& file_path) {
#if defined(_WIN32)
  auto read = ReadStoreFile(file_path);
  reading.present = read.has_value();
  reading.text = read ? std::move(*read) : std::string();
#else
  struct stat status {};
  if (::stat(file_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    reading.settled = false;
    // Not a file whose version can be told, nor a store: answered as missing, keeping nothing.
    auto read = ReadStoreFile(file_path);
    reading.present = read.has_value();
    reading.text = read ? std::move(*read) : std::string();
    return;
  }
  const FileVersion version = FileVersion::Of(status);
  if (reading.present && reading.settled && version == reading.version && reading.path == file_path.native()) return;

  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  reading.settled = false;
  auto read = ReadStoreFile(file_path);
  reading.present = read.has_value();
  reading.text = read ? std::move(*read) : std::string();
  if (!read) return;
  reading.version = version;
  reading.settled = status.st_ctim.tv_sec + kSettledSeconds < now.tv_sec;
#endif
}

#if defined(_WIN32)
// One reading for the process, under a lock: a thread's own would be a thread-local object with
// a destructor in a library that may be unloaded before the thread ends.
std::mutex reading_lock;
StoreReading shared_reading;
#else
// Each thread's last reading, so that threads reading the store at once share nothing.
StoreReading& ReadingOfThisThread() {
  thread_local StoreReading reading;
  return reading;
}
#endif

}  // namespace

std::optional<std::string_view> ReadStore(std::string& buffer, StoreClock::time_point now,
                                          StoreClock::duration interval) {
  const std::optional<std::filesystem::path::string_type> folder = MachineFolder();
  if (!folder) return std::nullopt;
#if defined(_WIN32)
  const std::lock_guard held(reading_lock);
  StoreReading& reading = shared_reading;
#else
  StoreReading& reading = ReadingOfThisThread();
#endif
  if (!reading.looked || reading.folder != *folder || now - reading.looked_at >= interval) {
    // Not a reading until the look is complete, should it throw.
    reading.looked = false;
    const std::filesystem::path file_path = std::filesystem::path(*folder) / kStoreFileName;
    LookAtStore(reading, file_path);
    reading.folder = *folder;
    reading.path = file_path.native();
    reading.looked_at = now;
    reading.looked = true;
  }
  if (!reading.present) return std::nullopt;
#if defined(_WIN32)
  buffer = reading.text;
  return std::string_view(buffer);
#else
  static_cast<void>(buffer);
  return std::string_view(reading.text);
#endif
}

std::optional<std::string_view> ReadStore(std::string& buffer) {
  return ReadStore(buffer, StoreClock::now(), RecheckInterval());
}

}  // namespace vtx::settings::stand_in
