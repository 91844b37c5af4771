// state: the installation state as the module reads it. The known folders, where the
// installation was found and where each folder came from, the installer's state file and
// whether it was read, the GUIDs and where they came from, the file's fields, parts and
// products, and the running version as the module sends it. Where the module would start the
// installer (the state file cannot be read), it only says so; --run-installer starts it as the
// module does. Exit status 1 when the state did not load.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include <gamification/exceptions.h>

#include "command.h"
#include "config_text/ini_document.h"
#include "exit_status.h"
#include "frame/text_conversion.h"
#include "install_state/known_folders.h"
#include "install_state/persistent_guid.h"
#include "install_state/running_version.h"
#include "install_state/state.h"
#include "installer_guard.h"
#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/unique_file.h"
#include "quoted_text.h"
#include "running_version_source.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

// Loads the installation state through the module's own State class, gathers what it finds into
// one JSON document, and prints that document or a table made from it. Collect does the gathering,
// with one helper for each larger part, and the Rows functions read only the document, never the
// state. The order in Collect matters: the GUID is copied before the load, the last error is taken
// right after it, and the running version comes last because reading it loads the state again. An
// InstallerGuard made before Collect governs whether the load may start the installer, and Run
// turns the result into the exit status.
constexpr char kName[] = "state";

// The number the analytics translator starts from and keeps when the state does not load.
constexpr std::uint32_t kVersionBeforeLoad = 0;

std::string Narrow(const std::u16string& text) { return tools::WideTextBytes(text); }

ordered_json TextOrNull(const char16_t* text) {
  return text != nullptr ? ordered_json(tools::WideTextBytes(text)) : ordered_json();
}

// The most of an unterminated last line the answer shows; a longer one is cut, and its length
// given.
constexpr std::size_t kShownLastLineBytes = 256;

// What the state file holds: its size asked of one handle opened the way the ini reader opens it,
// and the file read by the ini reader itself (none of a file larger than it reads). The reader
// drops a last line that has no line feed; that text is what `unterminated_last_line` keeps, for
// the one trap a support engineer would otherwise not see.
struct StateFileProbe {
  // Success until a step fails, then the error of that step, which ends the probe.
  platform::Status status = platform::kErrorSuccess;
  // Tells a file of zero bytes from one whose size could not be asked. It can be true although
  // status is an error, as with a file that is too large.
  bool size_known = false;
  std::uint64_t size = 0;
  bool has_unterminated_last_line = false;
  std::u16string unterminated_last_line;
  // The full length of the line, even when the text above is cut: a line of 300 bytes keeps 256 of
  // them and records 300 here.
  std::uint64_t unterminated_last_line_bytes = 0;
};

// `read_content`: whether to read the file's bytes, done only when the module read them too.
StateFileProbe ProbeStateFile(const std::u16string& path, bool read_content) {
  StateFileProbe probe;
  {
    // This block bounds the life of the handle's owner, so it is gone before Load opens the same
    // path further down.
    platform::FilesPort& files = *platform::Current().files;
    platform::FileHandle handle = nullptr;
    // Opens only an existing file, so probing never creates one, and shares reading, writing and
    // deletion so that other programs can go on using it.
    probe.status = files.CreateFileW(path.c_str(), platform::kFileReadData,
                                     platform::kFileShareRead | platform::kFileShareWrite | platform::kFileShareDelete,
                                     platform::kOpenExisting, platform::kFileFlagSequentialScan, handle);
    if (probe.status != platform::kErrorSuccess) return probe;
    const platform::UniqueFile file(platform::OpenFile{&files, handle});
    std::uint64_t size = 0;
    probe.status = files.GetFileSizeEx(handle, size);
    if (probe.status != platform::kErrorSuccess) return probe;
    probe.size_known = true;
    probe.size = size;
    // The size stays recorded beside the error, which lets StateFileRows print both the size and
    // the limit. A file of exactly kMaxIniFileSize bytes is still accepted.
    if (size > kMaxIniFileSize) {
      probe.status = platform::kErrorFileTooLarge;
      return probe;
    }
  }
  // Without the content the probe still says whether the file opens and how large it is.
  if (!read_content) return probe;
  IniDocument document;
  if (!document.Load(path)) {
    // Has to follow Load directly, because a later platform call could replace the last error.
    probe.status = platform::GetLastError();
    return probe;
  }
  // The limit cuts only the text that is handed back; zero bytes means that no line was dropped.
  const IniDocument::DroppedLine dropped = document.DroppedLastLine(kShownLastLineBytes);
  probe.has_unterminated_last_line = dropped.bytes > 0;
  if (probe.has_unterminated_last_line) {
    // Copied into the probe, which outlives the local document.
    probe.unterminated_last_line = std::u16string(dropped.text);
    probe.unterminated_last_line_bytes = dropped.bytes;
  }
  return probe;
}

// Reports the folders the module's getters return. The getters do not say where the common folder
// came from, so the shell is asked separately here and a result of zero or more, an HRESULT's
// success, is taken to mean that it was the source.
ordered_json KnownFolders() {
  char16_t shell_answer[platform::kMaxPath] = {};
  const bool from_shell = platform::Current().shell->SHGetFolderPathW(platform::kCsidlCommonAppData,
                                                                      platform::kShgfpTypeCurrent, shell_answer) >= 0;
  // Every key exists as null from the start, so the object has the same keys in the same order
  // even when a getter throws.
  ordered_json folders{{"common_app_data", nullptr}, {"common_app_data_source", nullptr},
                       {"product_data", nullptr},    {"persistent_data", nullptr},
                       {"qkb_data", nullptr},        {"error", nullptr}};
  // The first getter that throws ends the sequence: folders found before it keep their values,
  // later ones stay null, and error holds the code and message.
  try {
    folders["common_app_data"] = Narrow(provo::GetCommonAppDataFolder());
    folders["common_app_data_source"] = from_shell ? "shell" : "registry";
    folders["product_data"] = Narrow(provo::GetProductDataFolder());
    folders["persistent_data"] = Narrow(provo::GetPersistentDataFolder());
    folders["qkb_data"] = Narrow(provo::GetQkbDataFolder());
  } catch (const exceptions::error& failure) {
    folders["error"] = {{"code", failure.code()}, {"message", failure.what()}};
  }
  return folders;
}

// Pairs a folder with the registry value that gave it. A null value beside a path means that the
// path was not read from a value of its own.
ordered_json FolderFrom(const std::u16string& path, const ordered_json& value) {
  return {{"path", Narrow(path)}, {"value", value}};
}

ordered_json Installation(const provo::State& state) {
  if (!state.installation_found())
    return {{"found", false},
            {"registry_key", nullptr},
            {"registry_view", nullptr},
            {"program_folder", nullptr},
            {"data_folder", nullptr},
            {"setup_folder", nullptr},
            {"qkb_program_folder", nullptr}};
  const provo::ProductFoldersSource& source = state.folders_source();
  return {
      {"found", true},
      {"registry_key", "HKEY_LOCAL_MACHINE\\" + tools::WideTextBytes(source.key)},
      {"registry_view", source.view == platform::kKeyWow6464Key ? "64-bit" : "default"},
      {"program_folder", FolderFrom(state.program_folder, TextOrNull(source.program_folder_value))},
      {"data_folder", source.data_folder_value != nullptr
                          ? FolderFrom(state.data_folder, TextOrNull(source.data_folder_value))
                          : ordered_json()},
      {"setup_folder",
       FolderFrom(state.setup_folder, source.setup_folder_recorded ? ordered_json("SetupFolder") : ordered_json())},
      {"qkb_program_folder",
       source.qkb_program_folder_recorded ? FolderFrom(state.qkb_program_folder, "QKBProgramFolder") : ordered_json()},
  };
}

// Describes what became of the installer during the load. load_error must be the last error as it
// stood right after the load, and it is used only when the installer could not be started.
ordered_json Installer(const provo::State& state, platform::Status load_error, const InstallerGuard& guard) {
  ordered_json installer{{"path", Narrow(state.provo_exe_path)},
                         {"run", nullptr},
                         {"exit_code", nullptr},
                         {"start_error", nullptr},
                         {"needed", state.installer_run() != provo::InstallerRun::kNotNeeded},
                         {"started", false}};
  // Checked before the state's own outcome, so a start held back by the guard is reported as
  // "would_run" and not as one of the outcomes below. started stays false and needed keeps the
  // state's answer.
  if (guard.withheld()) {
    installer["run"] = "would_run";
    return installer;
  }
  // The words set here are the ones InstallerRows compares against. Only kRan sets started, and a
  // run whose exit code is not known leaves exit_code null.
  switch (state.installer_run()) {
    case provo::InstallerRun::kNotNeeded: installer["run"] = "not_needed"; break;
    case provo::InstallerRun::kRan:
      installer["run"] = "ran";
      installer["started"] = true;
      if (state.installer_exit_code() != nullptr) installer["exit_code"] = *state.installer_exit_code();
      break;
    case provo::InstallerRun::kCouldNotStart:
      installer["run"] = "could_not_start";
      installer["start_error"] = load_error;
      break;
  }
  return installer;
}

ordered_json Parts(const provo::PartMap& parts) {
  ordered_json list = ordered_json::array();
  for (const auto& [name, entry] : parts) {
    // Only these two carry packed versions; the others' numbers are their own.
    const bool packed = name == u"program" || name == u"setup";
    // version_text is null for parts without a packed version, and PartListRows tests for that
    // before it adds the text in parentheses.
    list.push_back(
        {{"name", Narrow(name)},
         {"text", Narrow(entry.text)},
         {"version", entry.version},
         {"version_text", packed ? ordered_json(Narrow(provo::FormatVersion(entry.version))) : ordered_json()},
         {"time", entry.time}});
  }
  return list;
}

// Copies the parsed state file into JSON. Collect calls it only after a successful load, so a
// partly filled SetupIni is not shown as if it were complete.
ordered_json Setup(const provo::SetupIni& setup) {
  ordered_json components = ordered_json::array();
  for (const std::u16string& component : setup.delayed_components) components.push_back(Narrow(component));
  ordered_json groups = ordered_json::array();
  for (const auto& [name, on] : setup.groups) groups.push_back({{"name", Narrow(name)}, {"on", on}});
  // Built from the inside out: the groups of a part, then the parts of a product, then the
  // product. Each finished list is moved into its parent, so it must not be used afterwards.
  ordered_json products = ordered_json::array();
  for (const auto& [product, parts] : setup.products) {
    ordered_json part_list = ordered_json::array();
    for (const auto& [name, part] : parts) {
      ordered_json part_groups = ordered_json::array();
      for (const auto& [group, value] : part.groups) part_groups.push_back({{"name", Narrow(group)}, {"value", value}});
      part_list.push_back({{"name", Narrow(name)},
                           {"current_version", part.current_version},
                           {"current_time", part.current_time},
                           {"latest_version", part.latest_version},
                           {"latest_time", part.latest_time},
                           {"groups", std::move(part_groups)}});
    }
    products.push_back({{"name", Narrow(product)}, {"parts", std::move(part_list)}});
  }
  return {
      {"product_id", Narrow(setup.product_id)},
      {"edition", setup.edition},
      {"new_edition", setup.new_edition},
      {"build_id", Narrow(setup.build_id)},
      {"cookie", Narrow(setup.cookie)},
      {"debug", setup.debug},
      {"new_directory_name", Narrow(setup.new_directory_name)},
      {"delayed_installation", {{"needed", setup.delayed_installation_needed}, {"components", std::move(components)}}},
      {"parts", {{"current", Parts(setup.parts_current)}, {"latest", Parts(setup.parts_latest)}}},
      {"groups", std::move(groups)},
      {"products", std::move(products)}};
}

// The version as the analytics translator derives it: 0 until the state loads, then the
// registry's number, or the unreadable number when the registry has none.
ordered_json RunningVersion(bool loaded) {
  std::uint32_t number = kVersionBeforeLoad;
  const char* source = "state_not_loaded";
  // Reading it loads the state once more, as the translator does; skipped when it did not load
  // just now, which would only start the installer a second time.
  if (loaded) {
    try {
      if (provo::ReadRunningVersion(number)) source = RunningVersionSource(number);
    } catch (const std::logic_error&) {
      // The file changed under us into one that no longer loads.
    }
  }
  return {{"number", number}, {"text", Narrow(provo::FormatVersion(number))}, {"source", source}};
}

// Builds the whole answer. Keys that do not apply are set to null, not left out, since the table
// writers and Run look them up in a const document, where a missing key is undefined.
ordered_json Collect(const InstallerGuard& guard) {
  ordered_json document{{"loaded", false},
                        {"machine", MachineJson()},
                        {"run_installer", guard.allows_start()},
                        {"known_folders", KnownFolders()}};

  provo::State state;
  // A copy and not a reference, because load may replace the GUID, and comparing the two
  // afterwards is how guid_source learns whether it did.
  const std::u16string constructed_guid = state.setup.guid;
  // Asked before load, which may run the installer, so nothing that happens there can change this
  // answer. Only its presence is kept; the GUID shown comes from the state.
  const bool persistent_recorded = provo::read_persistent_guid().has_value();
  bool loaded = false;
  const char* refused = nullptr;
  // A throw leaves loaded false and sets refused, so at most one of the two holds. Both unset
  // means that the load failed without reaching a bad version number.
  try {
    loaded = state.load();
  } catch (const std::invalid_argument&) {
    refused = "a part entry's version is not a number";
  } catch (const std::out_of_range&) {
    refused = "a part entry's version exceeds 32 bits";
  }
  // Taken before Installation and ProbeStateFile, whose platform calls could overwrite it.
  const platform::Status load_error = platform::GetLastError();

  // Replaces the false put in at the start. The key was created first, so it keeps its place at
  // the head of the ordered document.
  document["loaded"] = loaded;
  document["installation"] = Installation(state);
  bool file_read = false;
  if (state.installation_found()) {
    document["installer"] = Installer(state, load_error, guard);
    // A refused file counts as read: its text was obtained, and only a version number in it was
    // rejected.
    file_read = loaded || refused != nullptr;
    const StateFileProbe probe = ProbeStateFile(state.setup.ini_path, file_read);
    // Why the module could not read it, or else why the probe could not open it.
    const platform::Status read_error =
        state.state_file_error() != platform::kErrorSuccess ? state.state_file_error() : probe.status;
    // error stays null whenever the module read the file, even if the probe failed afterwards,
    // since it explains why the module could not read it. size does not depend on that and is
    // given whenever the probe learned it.
    document["state_file"] = {
        {"path", Narrow(state.setup.ini_path)},
        {"read", file_read},
        {"refused", refused != nullptr ? ordered_json(refused) : ordered_json()},
        {"error", file_read || read_error == platform::kErrorSuccess ? ordered_json() : ordered_json(read_error)},
        {"size", probe.size_known ? ordered_json(probe.size) : ordered_json()},
        {"most_read", kMaxIniFileSize},
        {"unterminated_last_line",
         probe.has_unterminated_last_line ? ordered_json(Narrow(probe.unterminated_last_line)) : ordered_json()},
        {"unterminated_last_line_bytes",
         probe.has_unterminated_last_line ? ordered_json(probe.unterminated_last_line_bytes) : ordered_json()}};
  } else {
    document["installer"] = nullptr;
    document["state_file"] = nullptr;
  }
  // A GUID that differs from the constructed one came from the state file. If it is unchanged,
  // file_read decides between a file that gave none and a file that was never read.
  const char* guid_source = state.setup.guid != constructed_guid ? "state_file"
                            : file_read                          ? "random_none_in_state_file"
                                                                 : "random_state_file_not_read";
  document["guid"] = {
      {"value", Narrow(state.setup.guid)}, {"created", state.setup.guid_created}, {"source", guid_source}};
  document["persistent_guid"] = {{"value", Narrow(state.setup.persistent_guid)},
                                 {"created", state.setup.persistent_guid_created},
                                 {"source", persistent_recorded ? "registry" : "random_none_recorded"}};
  // Null unless the load succeeded; SetupRows takes that null as its sign to print nothing.
  document["setup"] = loaded ? Setup(state.setup) : ordered_json();
  document["next_installer"] = loaded ? ordered_json(Narrow(state.new_provo_exe_path)) : ordered_json();
  // Kept last because it can load the state a second time, after everything about the first load
  // has been recorded.
  document["running_version"] = RunningVersion(loaded);
  return document;
}

// The human table, from the same document.

std::string Text(const ordered_json& value) {
  // Strings are quoted, so an empty one prints as quotes and stays distinct from the "(none)" that
  // null gives.
  return value.is_string() ? tools::Quoted(value.get_ref<const std::string&>()) : std::string("(none)");
}

std::string Number(const ordered_json& value) { return value.dump(); }

// The table, one writer per part of the document, in the order of Collect.
void MachineRows(std::string& table, const ordered_json& document) {
  // The folder is read only for an emulated machine.
  const ordered_json& machine = document["machine"];
  AppendRow(table, "machine",
            machine["emulated"].get<bool>() ? Text(machine["folder"]) + " (emulated)" : "this system");
}

void KnownFolderRows(std::string& table, const ordered_json& document) {
  const ordered_json& folders = document["known_folders"];
  // Any error replaces all four folder rows with one, although the document may still hold the
  // folders found before the failure.
  if (folders["error"].is_null()) {
    AppendRow(table, "common app data folder",
              Text(folders["common_app_data"]) + (folders["common_app_data_source"] == "shell"
                                                      ? "  (shell)"
                                                      : "  (registry \"Common AppData\" of the shell folders key)"));
    AppendRow(table, "product data folder", Text(folders["product_data"]));
    AppendRow(table, "persistent data folder", Text(folders["persistent_data"]));
    AppendRow(table, "qkb data folder", Text(folders["qkb_data"]));
  } else {
    AppendRow(table, "common app data folder",
              "none: " + Text(folders["error"]["message"]) + " (" + ErrorText(folders["error"]["code"]) + ")");
  }
}

// Turns the word chosen by Installer into a sentence. The last branch takes whatever is left,
// which is "could_not_start", so a new word needs a branch of its own before it.
void InstallerRows(std::string& table, const ordered_json& document) {
  const ordered_json& installer = document["installer"];
  std::string run = Text(installer["path"]) + ": ";
  if (installer["run"] == "not_needed")
    run += "not run (the state file was readable)";
  else if (installer["run"] == "would_run")
    run +=
        "not run: the state file cannot be read, so the module would start it once, wait for it to end "
        "and read the state file again (--run-installer does)";
  else if (installer["run"] == "ran")
    run += installer["exit_code"].is_null() ? std::string("run once, exit code unknown")
                                            : "run once, exit code " + Number(installer["exit_code"]);
  else
    run += "could not be started (" + ErrorText(installer["start_error"]) + ")";
  AppendRow(table, "installer", run);
}

void StateFileRows(std::string& table, const ordered_json& document) {
  const ordered_json& file = document["state_file"];
  // read is also true for a refused file, so the first test needs both conditions. What remains is
  // a file the module did not read, with its error where there is one.
  std::string read = Text(file["path"]) + ": ";
  if (file["read"].get<bool>() && file["refused"].is_null())
    read += "read";
  else if (!file["refused"].is_null())
    read += "refused: " + file["refused"].get<std::string>();
  else
    read += file["error"].is_null() ? std::string("not read") : "unreadable (" + ErrorText(file["error"]) + ")";
  // Comparing a null error with a number is false, so a file that was read gets neither addition.
  // Both also need a known size, because they quote it.
  if (file["error"] == platform::kErrorFileTooLarge && !file["size"].is_null())
    read += ": it is " + Number(file["size"]) + " bytes; the module reads at most " + Number(file["most_read"]);
  else if (file["error"] == platform::kErrorNotEnoughMemory && !file["size"].is_null())
    read += ": it is " + Number(file["size"]) + " bytes, more than the module could hold in memory";
  AppendRow(table, "state file", read);
  if (!file["unterminated_last_line"].is_null()) {
    const std::uint64_t length = file["unterminated_last_line_bytes"].get<std::uint64_t>();
    // Only a longer line gets the note: 300 bytes give "(300 bytes, the first 256 shown)", while a
    // line of exactly 256 is shown whole and without it.
    const std::string cut = length > kShownLastLineBytes ? "  (" + std::to_string(length) + " bytes, the first " +
                                                               std::to_string(kShownLastLineBytes) + " shown)"
                                                         : std::string();
    AppendRow(table, "state file last line",
              Text(file["unterminated_last_line"]) + cut +
                  "  IGNORED: it has no line feed, and the reader drops such a line");
  }
}

void InstallationRows(std::string& table, const ordered_json& document) {
  const ordered_json& installation = document["installation"];
  AppendRow(table, "installation", installation["found"].get<bool>() ? "found" : "not found in the registry");
  // When nothing was found, the single row above is the whole section. The installer and state
  // file entries are null then, so their writers must not be called.
  if (installation["found"].get<bool>()) {
    AppendRow(
        table, "registry key",
        Text(installation["registry_key"]) + ", " +
            (installation["registry_view"] == "64-bit" ? "64-bit view" : "default view (32-bit on 64-bit Windows)"));
    // Handles the three forms a folder entry takes: null prints the caller's text for absence, a
    // path with a null value is described as joined from the program folder, and otherwise the
    // name of the registry value is shown.
    const auto folder = [&](const char* row, const ordered_json& entry, const char* absent) {
      if (entry.is_null()) {
        AppendRow(table, row, absent);
        return;
      }
      AppendRow(table, row,
                Text(entry["path"]) + "  (" +
                    (entry["value"].is_null() ? std::string("program folder joined with \"setup\"")
                                              : "value " + Text(entry["value"])) +
                    ")");
    };
    folder("program folder", installation["program_folder"], "(none)");
    folder("data folder", installation["data_folder"], "(none: this key records no data folder)");
    folder("setup folder", installation["setup_folder"], "(none)");
    folder("qkb program folder", installation["qkb_program_folder"], "(not recorded)");
    InstallerRows(table, document);
    StateFileRows(table, document);
  }
}

void GuidRows(std::string& table, const ordered_json& document) {
  // Serves both GUIDs, so it knows the source words of each. The last branch stands for
  // "random_none_recorded", which only the persistent GUID uses.
  const auto guid_row = [&](const char* row, const char* created_row, const ordered_json& guid) {
    std::string source;
    if (guid["source"] == "state_file")
      source = "state file";
    else if (guid["source"] == "registry")
      source = "registry, persistent storage key";
    else if (guid["source"] == "random_none_in_state_file")
      source = "random: the state file gives none";
    else if (guid["source"] == "random_state_file_not_read")
      source = "random: the state file was not read";
    else
      source = "random: none recorded";
    AppendRow(table, row, Text(guid["value"]) + "  (" + source + ")");
    AppendRow(table, created_row, Number(guid["created"]));
  };
  guid_row("guid", "guid created", document["guid"]);
  guid_row("persistent guid", "persistent guid created", document["persistent_guid"]);
}

// The part lists, groups and products of the state file.
void PartListRows(std::string& table, const ordered_json& setup) {
  for (const char* which : {"current", "latest"}) {
    const ordered_json& parts = setup["parts"][which];
    // The heading is printed even for an empty list, with "(none)" after it, so a missing list
    // cannot be mistaken for an empty one.
    table += std::string(which) + " parts" + (parts.empty() ? " (none)" : "") + "\n";
    for (const ordered_json& part : parts) {
      // The raw number always comes first, and the readable form follows in parentheses only for
      // the packed versions.
      std::string version = Number(part["version"]);
      if (!part["version_text"].is_null()) version += " (" + part["version_text"].get<std::string>() + ")";
      AppendRow(table, "  " + part["name"].get<std::string>(),
                Text(part["text"]) + ", version " + version + ", time " + Number(part["time"]));
    }
  }
  table += std::string("groups") + (setup["groups"].empty() ? " (none)" : "") + "\n";
  for (const ordered_json& group : setup["groups"])
    AppendRow(table, "  " + group["name"].get<std::string>(), group["on"].get<bool>() ? "on" : "off");
  table += std::string("products") + (setup["products"].empty() ? " (none)" : "") + "\n";
  for (const ordered_json& product : setup["products"]) {
    // Rows are written per part, so a product without parts would vanish from the table if it did
    // not get this row.
    if (product["parts"].empty()) AppendRow(table, "  " + product["name"].get<std::string>(), "(no parts)");
    for (const ordered_json& part : product["parts"]) {
      // Stays empty for a part without groups. Groups a with 1 and b with 0 give ", groups a=1
      // b=0", which is appended to the version text.
      std::string groups;
      for (const ordered_json& group : part["groups"])
        groups +=
            (groups.empty() ? ", groups " : " ") + group["name"].get<std::string>() + "=" + Number(group["value"]);
      AppendRow(table, "  " + product["name"].get<std::string>() + "/" + part["name"].get<std::string>(),
                "current " + Number(part["current_version"]) + " at " + Number(part["current_time"]) + ", latest " +
                    Number(part["latest_version"]) + " at " + Number(part["latest_time"]) + groups);
    }
  }
}

void SetupRows(std::string& table, const ordered_json& document) {
  const ordered_json& setup = document["setup"];
  // Leaves out the next installer row as well, whose value is null under the same condition.
  if (setup.is_null()) return;
  AppendRow(table, "product id", Text(setup["product_id"]));
  AppendRow(table, "edition", Number(setup["edition"]));
  AppendRow(table, "new edition", Number(setup["new_edition"]));
  AppendRow(table, "build id", Text(setup["build_id"]));
  AppendRow(table, "cookie", Text(setup["cookie"]));
  AppendRow(table, "debug", setup["debug"].get<bool>() ? "yes" : "no");
  AppendRow(table, "new directory name", Text(setup["new_directory_name"]));
  // Whether it is needed and which components are listed are reported independently, so components
  // appear after "not needed" too if the file names some.
  std::string delayed = setup["delayed_installation"]["needed"].get<bool>() ? "needed" : "not needed";
  std::string components;
  for (const ordered_json& component : setup["delayed_installation"]["components"])
    components += (components.empty() ? "" : ", ") + Text(component);
  if (!components.empty()) delayed += "; components " + components;
  AppendRow(table, "delayed installation", delayed);
  PartListRows(table, setup);
  AppendRow(table, "next installer", Text(document["next_installer"]));
}

void RunningVersionRows(std::string& table, const ordered_json& document) {
  const ordered_json& running = document["running_version"];
  std::string version = running["text"].get<std::string>();
  if (running["source"] == "registry")
    version += "  (registry \"RunningVersion\", number " + Number(running["number"]) + ")";
  else if (running["source"] == "registry_unreadable_number")
    version +=
        "  (registry \"RunningVersion\" is the 4-byte number 0xFFFFFFFF, which stands for an unreadable "
        "version: the module takes it as not given)";
  else if (running["source"] == "unreadable")
    version += "  (unreadable: no 4-byte \"RunningVersion\" in the registry)";
  else
    version += "  (the state did not load)";
  AppendRow(table, "running version", version);
}

// InstallationRows writes the installer and state file rows itself, so those two do not appear
// here.
std::string Table(const ordered_json& document) {
  std::string table;
  MachineRows(table, document);
  KnownFolderRows(table, document);
  InstallationRows(table, document);
  GuidRows(table, document);
  SetupRows(table, document);
  RunningVersionRows(table, document);
  return table;
}

int Run(const CommandContext& context) {
  // Must exist before Collect, which loads the state and so might start the installer, and it must
  // last until withheld is asked below.
  const InstallerGuard guard(context.flag);
  const ordered_json document = Collect(guard);
  // Written before the exit status is decided, so a state that did not load still gives its full
  // answer.
  WriteAnswer(context, kName, document, Table(document));
  if (document["loaded"].get<bool>()) return tools::kExitOk;
  // Explains a start that was held back, then goes on to the general message below, so this case
  // prints both.
  if (guard.withheld()) {
    // Looking up error in it needs the object that Collect writes only when the installation was
    // found.
    const ordered_json& file = document["state_file"];
    // A missing file gets plain words, and any other error is shown through ErrorText.
    const std::string why = file["error"] == platform::kErrorFileNotFound
                                ? std::string("is missing")
                                : "cannot be read (" + ErrorText(file["error"]) + ")";
    std::fprintf(stderr,
                 "gamification-inspect: the state file %s: the module would run the installer %s, wait for it to "
                 "end and read the state file again; not run, nothing was written (--run-installer runs it)\n",
                 why.c_str(), Text(document["installer"]["path"]).c_str());
  }
  std::fprintf(stderr, "gamification-inspect: the installation state did not load (the answer shows why)\n");
  return tools::kExitFailure;
}

// Takes no file argument, unlike the smbios command, and names the flag whose state reaches Run as
// context.flag.
const CommandRegistration kRegistration{
    Command{kName, "",
            "the installation state: folders and where each came from, the state file, parts and products,\n"
            "                    the GUIDs, the running version as the module sends it",
            0, 0, &Run, kRunInstallerFlag}};

}  // namespace
}  // namespace vtx::inspect
