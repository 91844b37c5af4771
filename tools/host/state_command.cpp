#include "state_command.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "install_state/known_folders.h"
#include "install_state/persistent_guid.h"
#include "install_state/running_version.h"
#include "install_state/state.h"
#include "frame/exceptions.h"
#include "frame/text_conversion.h"
#include "platform/backends.h"
#include "platform/last_error.h"

#if GAMIFICATION_EMULATION
#include "platform/emulated/emulated_machine.h"
#endif

namespace vtx::host {
namespace {

constexpr int kExitLoaded = 0;
constexpr int kExitNotLoaded = 1;

std::string Narrow(const std::u16string& text) { return to_narrow(text); }

void Row(std::FILE* out, const char* name, const std::string& value) {
  std::fprintf(out, "%-28s %s\n", name, value.c_str());
}

std::string ViewName(std::uint32_t view) {
  return view == platform::kKeyWow6464Key ? "64-bit view" : "default view (32-bit on 64-bit Windows)";
}

std::string Quoted(const char16_t* name) {
  // Appended piece by piece: GCC 12 warns wrongly about a literal plus a temporary string here.
  std::string quoted(1, '"');
  quoted += to_narrow(name);
  quoted += '"';
  return quoted;
}

void PrintMachine(std::FILE* out) {
#if GAMIFICATION_EMULATION
  const char* machine = std::getenv(platform::emulated::kMachineSetting);
  if (machine != nullptr && machine[0] != '\0') {
    Row(out, "machine", std::string(machine) + " (emulated)");
    return;
  }
#endif
  Row(out, "machine", "this system");
}

void PrintKnownFolders(std::FILE* out) {
  char16_t shell_answer[platform::kMaxPath] = {};
  const bool from_shell = platform::Current().shell->SHGetFolderPathW(
                              platform::kCsidlCommonAppData, platform::kShgfpTypeCurrent, shell_answer) >= 0;
  try {
    Row(out, "common app data folder",
        Narrow(provo::GetCommonAppDataFolder()) +
            (from_shell ? "  (shell)" : "  (registry \"Common AppData\" of the shell folders key)"));
    Row(out, "product data folder", Narrow(provo::GetProductDataFolder()));
    Row(out, "persistent data folder", Narrow(provo::GetPersistentDataFolder()));
    Row(out, "qkb data folder", Narrow(provo::GetQkbDataFolder()));
  } catch (const exceptions::error& failure) {
    Row(out, "common app data folder", "none: " + std::string(failure.what()) + " (error " +
                                           std::to_string(failure.code()) + ")");
  }
}

void PrintFolders(std::FILE* out, const provo::State& state) {
  const provo::ProductFoldersSource& source = state.folders_source();
  Row(out, "registry key", "HKEY_LOCAL_MACHINE\\" + to_narrow(source.key) + ", " + ViewName(source.view));
  Row(out, "program folder", Narrow(state.program_folder) + "  (" + Quoted(source.program_folder_value) + ")");
  Row(out, "data folder",
      source.data_folder_value != nullptr
          ? Narrow(state.data_folder) + "  (" + Quoted(source.data_folder_value) + ")"
          : std::string("(none: this key records no data folder)"));
  Row(out, "setup folder",
      Narrow(state.setup_folder) +
          (source.setup_folder_recorded ? "  (\"SetupFolder\")" : "  (program folder joined with \"setup\")"));
  Row(out, "qkb program folder",
      source.qkb_program_folder_recorded ? Narrow(state.qkb_program_folder) + "  (\"QKBProgramFolder\")"
                                         : std::string("(not recorded)"));
}

void PrintInstaller(std::FILE* out, const provo::State& state, platform::Status start_error) {
  std::string what = Narrow(state.provo_exe_path) + ": ";
  switch (state.installer_run()) {
    case provo::InstallerRun::kNotNeeded: what += "not run (the state file was readable)"; break;
    case provo::InstallerRun::kRan:
      what += state.installer_exit_code() != nullptr
                  ? "run once, exit code " + std::to_string(*state.installer_exit_code())
                  : std::string("run once, exit code unknown");
      break;
    case provo::InstallerRun::kCouldNotStart:
      what += "could not be started (error " + std::to_string(start_error) + ")";
      break;
  }
  Row(out, "installer", what);
}

std::string PartVersion(const std::u16string& name, std::uint32_t version) {
  std::string text = std::to_string(version);
  // Only these two carry packed versions; the others' numbers are their own.
  if (name == u"program" || name == u"setup") text += " (" + Narrow(provo::FormatVersion(version)) + ")";
  return text;
}

void PrintParts(std::FILE* out, const char* title, const provo::PartMap& parts) {
  std::fprintf(out, "%s%s\n", title, parts.empty() ? " (none)" : "");
  for (const auto& [name, entry] : parts)
    std::fprintf(out, "  %-26s \"%s\", version %s, time %" PRId64 "\n", Narrow(name).c_str(), Narrow(entry.text).c_str(),
                 PartVersion(name, entry.version).c_str(), entry.time);
}

void PrintSetup(std::FILE* out, const provo::SetupIni& setup) {
  Row(out, "product id", Narrow(setup.product_id));
  Row(out, "edition", std::to_string(setup.edition));
  Row(out, "new edition", std::to_string(setup.new_edition));
  Row(out, "build id", Narrow(setup.build_id));
  Row(out, "cookie", Narrow(setup.cookie));
  Row(out, "debug", setup.debug ? "yes" : "no");
  Row(out, "new directory name", Narrow(setup.new_directory_name));
  std::string components;
  for (const std::u16string& component : setup.delayed_components)
    components += (components.empty() ? "\"" : ", \"") + Narrow(component) + "\"";
  Row(out, "delayed installation", std::string(setup.delayed_installation_needed ? "needed" : "not needed") +
                                       (components.empty() ? "" : "; components " + components));
  PrintParts(out, "current parts", setup.parts_current);
  PrintParts(out, "latest parts", setup.parts_latest);
  std::fprintf(out, "groups%s\n", setup.groups.empty() ? " (none)" : "");
  for (const auto& [name, on] : setup.groups) std::fprintf(out, "  %-26s %s\n", Narrow(name).c_str(), on ? "on" : "off");
  std::fprintf(out, "products%s\n", setup.products.empty() ? " (none)" : "");
  for (const auto& [product, parts] : setup.products) {
    if (parts.empty()) std::fprintf(out, "  %-26s (no parts)\n", Narrow(product).c_str());
    for (const auto& [name, part] : parts) {
      std::string groups;
      for (const auto& [group, value] : part.groups)
        groups += (groups.empty() ? ", groups " : " ") + Narrow(group) + "=" + std::to_string(value);
      std::fprintf(out, "  %-26s current %u at %" PRId64 ", latest %u at %" PRId64 "%s\n",
                   (Narrow(product) + "/" + Narrow(name)).c_str(), static_cast<unsigned>(part.current_version),
                   part.current_time, static_cast<unsigned>(part.latest_version), part.latest_time, groups.c_str());
    }
  }
}

}  // namespace

int RunState(std::FILE* out) {
  PrintMachine(out);
  PrintKnownFolders(out);

  provo::State state;
  const std::u16string constructed_guid = state.setup.guid;
  const bool persistent_recorded = provo::read_persistent_guid().has_value();
  bool loaded = false;
  std::string load_failure;
  try {
    loaded = state.load();
  } catch (const std::invalid_argument&) {
    load_failure = "a part entry's version is not a number";
  } catch (const std::out_of_range&) {
    load_failure = "a part entry's version exceeds 32 bits";
  }
  const platform::Status load_error = platform::GetLastError();

  Row(out, "installation", state.installation_found() ? "found" : "not found in the registry");
  if (state.installation_found()) {
    PrintFolders(out, state);
    PrintInstaller(out, state, load_error);
    std::string file = Narrow(state.setup.ini_path) + ": ";
    if (loaded) file += "read";
    else if (!load_failure.empty()) file += "refused: " + load_failure;
    else file += "unreadable (error " + std::to_string(load_error) + ")";
    Row(out, "state file", file);
  }
  Row(out, "guid",
      Narrow(state.setup.guid) + (state.setup.guid == constructed_guid ? "  (random: the state file gives none)"
                                                                       : "  (state file)"));
  Row(out, "guid created", std::to_string(state.setup.guid_created));
  Row(out, "persistent guid",
      Narrow(state.setup.persistent_guid) +
          (persistent_recorded ? "  (registry, persistent storage key)" : "  (random: none recorded)"));
  Row(out, "persistent guid created", std::to_string(state.setup.persistent_guid_created));
  if (loaded) {
    PrintSetup(out, state.setup);
    Row(out, "next installer", Narrow(state.new_provo_exe_path));
    std::uint32_t running = provo::kUnreadableVersion;
    provo::ReadRunningVersion(running);
    Row(out, "running version",
        running == provo::kUnreadableVersion ? std::string("unreadable") : Narrow(provo::FormatVersion(running)));
  }
  return loaded ? kExitLoaded : kExitNotLoaded;
}

}  // namespace vtx::host
