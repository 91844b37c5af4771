// The stand-in for the product's installer "provo.exe". Started without arguments, it does what
// the installer does for the gamification module: it (re)writes the state file "setup.ini" of
// its setup folder, the folder it lies in, from what it knows, which is the file
// "provo-state.ini" beside it. "provo.ini" beside it selects a variant for tests, and every start
// adds a line to "provo.runs" beside it, so that tests can count the runs.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "provo_settings.h"

#ifdef _WIN32
#include <windows.h>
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
constexpr int kExitNothingKnown = 2;  // ERROR_FILE_NOT_FOUND: no provo-state.ini
constexpr int kExitBadSettings = 13;  // ERROR_INVALID_DATA: provo.ini cannot be used
constexpr int kExitCannotWrite = 29;  // ERROR_WRITE_FAULT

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

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void CountRun(const fs::path& folder) {
  std::ofstream runs(folder / kRunsFile, std::ios::binary | std::ios::app);
  runs << "run\n";
}

// Through a second file, so that a reader of setup.ini sees the old state or the new one.
bool WriteState(const fs::path& folder, const std::string& state) {
  const fs::path partial = folder / kPartialStateFile;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(state.data(), static_cast<std::streamsize>(state.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(partial, folder / kStateFile, error);
  if (error) fs::remove(partial, error);
  return !error;
}

}  // namespace

int main(int, char** argv) {
  const fs::path folder = OwnFolder(argv[0]);
  CountRun(folder);

  Settings settings;
  if (const std::optional<std::string> text = ReadWholeFile(folder / kSettingsFile)) {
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
  const std::optional<std::string> state = ReadWholeFile(folder / kKnowledgeFile);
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
