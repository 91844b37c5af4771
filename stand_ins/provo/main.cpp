// The stand-in for the product's installer "provo.exe". Started without arguments, it does what
// the installer does for the gamification module: it (re)writes the state file "setup.ini" of
// its setup folder, the folder it lies in, from what it knows, which is the file
// "provo-state.ini" beside it. "provo.ini" beside it selects a variant for tests, and every start
// adds a line to "provo.runs" beside it, so that tests can count the runs. Started as
// "provo --setup-folder DIR" (as an emulated machine starts it, which runs no file of its own),
// it does the same in DIR.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/portable/windows_command_line.h"
#include "provo_settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

namespace fs = std::filesystem;
using vtx::provo_stand_in::Settings;
using vtx::provo_stand_in::Variant;

constexpr char kSettingsFile[] = "provo.ini";
constexpr char kKnowledgeFile[] = "provo-state.ini";
constexpr char kRunsFile[] = "provo.runs";
constexpr char kStateFile[] = "setup.ini";
constexpr char kPartialStateFile[] = "setup.ini.provo-new";

constexpr int kExitWritten = 0;
constexpr int kExitNothingKnown = 2;   // ERROR_FILE_NOT_FOUND: no provo-state.ini
constexpr int kExitBadSettings = 13;   // ERROR_INVALID_DATA: provo.ini cannot be used
constexpr int kExitCannotWrite = 29;   // ERROR_WRITE_FAULT
constexpr int kExitBadArguments = 87;  // ERROR_INVALID_PARAMETER

constexpr char16_t kSetupFolderOption[] = u"--setup-folder";

fs::path OwnFolder([[maybe_unused]] const char* argv0) {
#ifdef _WIN32
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return fs::current_path();
    if (length < path.size()) return fs::path(path.substr(0, length)).parent_path();
    path.resize(path.size() * 2);
  }
#else
  // The path it was started by, so that a copy or a link in a machine folder is that folder's.
  std::error_code error;
  const fs::path started(argv0 != nullptr ? argv0 : "");
  if (started.has_parent_path()) return fs::absolute(started, error).parent_path();
  return fs::read_symlink("/proc/self/exe", error).parent_path();
#endif
}

// The arguments after the program's own name, as wide text on Windows (whose narrow argv would
// lose what the code page cannot hold).
std::vector<fs::path> Arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  std::vector<fs::path> arguments;
#ifdef _WIN32
  const wchar_t* line = GetCommandLineW();
  for (const std::u16string& argument :
       vtx::platform::portable::SplitCommandLine(reinterpret_cast<const char16_t*>(line)))
    arguments.emplace_back(argument);
#else
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
#endif
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

// What the stand-in's own files may hold at most: a few lines of settings or one state file.
constexpr std::uintmax_t kMostFileBytes = 1u << 20;

// A file of the setup folder as the stand-in reads it. The folder may be a machine's, which anyone
// may have filled, so a file there is read only when it is a regular file reached through no link
// and of a sensible size; anything else is refused with the reason, never followed.
// Why a file that exists was not read.
constexpr char kIsLink[] = "is a link, which the installer does not follow";
constexpr char kNotRegular[] = "is no regular file";
std::string TooLarge() { return "is larger than " + std::to_string(kMostFileBytes) + " bytes"; }

struct SetupFile {
  std::optional<std::string> bytes;  // nothing when the file does not exist or is refused
  std::string refusal;               // why a file that exists was not read
};

#ifdef _WIN32
SetupFile ReadWholeFile(const fs::path& file) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return {std::nullopt, "cannot be opened (error " + std::to_string(error) + ")"};
  }
  SetupFile read;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) {
    read.refusal = "cannot be examined";
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    read.refusal = kIsLink;
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    read.refusal = kNotRegular;
  } else if (information.nFileSizeHigh != 0 || information.nFileSizeLow > kMostFileBytes) {
    read.refusal = TooLarge();
  } else {
    std::string bytes(information.nFileSizeLow, '\0');
    DWORD done = 0;
    if (::ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) {
      bytes.resize(done);
      read.bytes = std::move(bytes);
    } else {
      read.refusal = "cannot be read";
    }
  }
  CloseHandle(handle);
  return read;
}
#else
SetupFile ReadWholeFile(const fs::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return {};
    if (errno == ELOOP) return {std::nullopt, kIsLink};
    return {std::nullopt, std::string("cannot be opened: ") + std::strerror(errno)};
  }
  SetupFile read;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    read.refusal = std::string("cannot be examined: ") + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    read.refusal = kNotRegular;
  } else if (static_cast<std::uintmax_t>(status.st_size) > kMostFileBytes) {
    read.refusal = TooLarge();
  } else {
    std::string bytes;
    char buffer[4096];
    for (;;) {
      const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        if (count == 0) read.bytes = std::move(bytes);
        else read.refusal = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(count));
      if (bytes.size() > kMostFileBytes) {
        read.refusal = TooLarge();
        break;
      }
    }
  }
  ::close(descriptor);
  return read;
}
#endif

// Writes `bytes` to a file of the setup folder, appending or as a new file. The folder may be a
// machine's, which anyone may have filled: a link there is not written through, and a new file
// is created exclusively.
bool WriteFile(const fs::path& file, const std::string& bytes, bool append) {
#ifdef _WIN32
  std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
#else
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_EXCL);
  const int descriptor = ::open(file.c_str(), flags, 0644);
  if (descriptor < 0) return false;
  bool written = true;
  for (std::size_t done = 0; done < bytes.size() && written;) {
    const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) done += static_cast<std::size_t>(count);
  }
  return ::close(descriptor) == 0 && written;
#endif
}

void CountRun(const fs::path& folder) { WriteFile(folder / kRunsFile, "run\n", true); }

// Through a second file, so that a reader of setup.ini sees the old state or the new one.
bool WriteState(const fs::path& folder, const std::string& state) {
  const fs::path partial = folder / kPartialStateFile;
  std::error_code error;
  // A partial file left by an earlier run (or planted) goes first; removing a link removes only
  // the link.
  fs::remove(partial, error);
  if (!WriteFile(partial, state, false)) return false;
  fs::rename(partial, folder / kStateFile, error);
  if (!error) return true;
  fs::remove(partial, error);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<fs::path> arguments = Arguments(argc, argv);
  fs::path folder;
  if (arguments.empty()) {
    folder = OwnFolder(argv[0]);
  } else if (arguments.size() == 2 && arguments[0] == fs::path(kSetupFolderOption) && !arguments[1].empty()) {
    folder = arguments[1];
  } else {
    std::fprintf(stderr, "provo: usage: provo [--setup-folder DIR]\n");
    return kExitBadArguments;
  }
  CountRun(folder);

  Settings settings;
  const SetupFile settings_file = ReadWholeFile(folder / kSettingsFile);
  if (!settings_file.refusal.empty()) {
    std::fprintf(stderr, "provo: %s %s\n", kSettingsFile, settings_file.refusal.c_str());
    return kExitBadSettings;
  }
  if (const std::optional<std::string>& text = settings_file.bytes) {
    std::string error;
    const std::optional<Settings> parsed =
        vtx::provo_stand_in::ParseSettings({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}, error);
    if (!parsed) {
      std::fprintf(stderr, "provo: %s: %s\n", kSettingsFile, error.c_str());
      return kExitBadSettings;
    }
    settings = *parsed;
  }

  switch (settings.variant) {
    case Variant::kFail: return static_cast<int>(settings.failure_code);
    case Variant::kExit: return kExitWritten;
    case Variant::kWrite: break;
  }
  const SetupFile knowledge = ReadWholeFile(folder / kKnowledgeFile);
  if (!knowledge.refusal.empty()) {
    std::fprintf(stderr, "provo: %s %s\n", kKnowledgeFile, knowledge.refusal.c_str());
    return kExitBadSettings;
  }
  const std::optional<std::string>& state = knowledge.bytes;
  if (!state) {
    std::fprintf(stderr, "provo: nothing to write: %s is missing\n", kKnowledgeFile);
    return kExitNothingKnown;
  }
  if (!WriteState(folder, *state)) {
    std::fprintf(stderr, "provo: cannot write %s\n", kStateFile);
    return kExitCannotWrite;
  }
  return kExitWritten;
}
