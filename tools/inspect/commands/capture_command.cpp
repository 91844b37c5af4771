// capture DIR: writes a machine folder (docs/machine.md) that holds what the module reads on
// this system, or on the emulated machine, and nothing else. The recorders sit around the ports
// while the tool's own readers run as they do for setup-info, state and fingerprint --explain,
// so that the capture holds exactly what those readers took; the folder is written from the
// recording. Replayed with --machine DIR, the readers and the module find the same answers.
// Nothing is written into the machine being captured, and the installer is never run.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/engine_language.h"
#include "capture/machine_files.h"
#include "capture/machine_folder.h"
#include "capture/quiet_standard_error.h"
#include "capture/recording.h"
#include "capture/recording_backends.h"
#include "command.h"
#include "config_text/lock_wait.h"
#include "platform/portable/capture_record.h"
#include "exit_status.h"
#include "quoted_text.h"
#include "replayed_machine.h"
#include "tool_error.h"

namespace vtx::inspect {
namespace {

using nlohmann::ordered_json;

constexpr char kName[] = "capture";
#if defined(_WIN32)
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif

// The readers whose reads make up the capture: each command, with its own flag or not.
struct Reader {
  const char* command;
  bool flag;
};
constexpr Reader kReaders[] = {{"setup-info", false}, {"state", false}, {"fingerprint", true}};

std::string MachineFolder() { return ReplayedMachineFolder(); }

struct ClosedFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The readers' standard error is quiet, but a wait for a file another process holds locked is
// still said, by the tool's own observer, before the capture waits.
class HeardLockWait final : public LockWaitObserver {
 public:
  HeardLockWait() : previous_(CurrentLockWaitObserver()), scope_(*this) {}
  void SetQuiet(const capture::QuietStandardError* quiet) { quiet_ = quiet; }
  void BeforeWait(const std::u16string& path) override {
    if (previous_ == nullptr) return;
    if (quiet_ == nullptr) return previous_->BeforeWait(path);
    const capture::QuietStandardError::Heard heard(*quiet_);
    previous_->BeforeWait(path);
  }

 private:
  LockWaitObserver* previous_;
  const capture::QuietStandardError* quiet_ = nullptr;
  ScopedLockWaitObserver scope_;
};

void Record(capture::Recording& recording) {
  const std::unique_ptr<std::FILE, ClosedFile> discard(std::fopen(kNullDevice, "w"));
  if (!discard) throw tools::ToolError(std::string("cannot open ") + kNullDevice);
  const capture::RecordingBackends recorders(recording);
  HeardLockWait lock_wait;
  for (const Reader& reader : kReaders) {
    const Command* command = FindCommand(reader.command);
    if (command == nullptr) throw tools::ToolError(std::string("no command ") + reader.command + " to read with");
    CommandContext context;
    context.json = true;
    context.flag = reader.flag;  // never --run-installer: the installer is not run
    context.out = discard.get();
    const capture::QuietStandardError quiet;
    lock_wait.SetQuiet(&quiet);
    static_cast<void>(command->run(context));
    lock_wait.SetQuiet(nullptr);
  }
  if (const std::optional<capture::EngineLanguage> language = capture::ReadEngineLanguage()) {
    recording.engine_language = language->language;
    recording.engine_language_answer = language->answer;
  }
}

// What of the files identifies the machine, by the folders and files the capture holds: a
// capture of a system that gave no disk or firmware holds no serial number, and says so.
std::string IdentifyingNote(const ordered_json& files) {
  const auto holds = [&](std::string_view prefix) {
    return std::any_of(files.begin(), files.end(),
                       [&](const ordered_json& file) { return file.get<std::string>().starts_with(prefix); });
  };
  std::vector<std::string> held;
  if (holds("disks/")) held.push_back("its disk serial numbers");
  if (holds("firmware/")) held.push_back("its firmware's serial numbers and UUID");
  if (holds("identity-driver/")) held.push_back("its identity driver's answer");
  if (holds("registry")) held.push_back("its registry's installation GUIDs");
  if (holds("drives/")) held.push_back("the installation's files");
  if (held.empty())
    return "The capture holds no serial number, GUID or installation file of this machine (docs/inspect.md, "
           "\"capture\").\n";
  std::string note = "The capture identifies this machine (docs/inspect.md, \"capture\"); it holds\n";
  for (const std::string& item : held) note += "  " + item + "\n";
  return note;
}

std::string Table(const ordered_json& document) {
  std::string table = "captured into " + tools::Quoted(document["folder"].get<std::string>()) + "\n";
  for (const ordered_json& file : document["files"]) table += "  " + file.get<std::string>() + "\n";
  for (const ordered_json& note : document["notes"]) table += "note: " + note.get<std::string>() + "\n";
  return table + IdentifyingNote(document["files"]);
}

// Each note once, in the order first made: the readers reach a file several times.
std::vector<std::string> Distinct(const std::vector<std::string>& notes) {
  std::vector<std::string> distinct;
  for (const std::string& note : notes)
    if (std::find(distinct.begin(), distinct.end(), note) == distinct.end()) distinct.push_back(note);
  return distinct;
}

int Run(const CommandContext& context) {
#if !defined(_WIN32)
  // A file size limit (ulimit -f) makes a write fail with "File too large", which is reported
  // and leaves no capture, rather than ending the process halfway.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const std::filesystem::path folder = capture::CheckCaptureFolder(context.arguments[0], MachineFolder());
  // The folder is made, and marked unfinished, before the readers run: a capture stopped while
  // it waits or writes leaves that marked folder, which no machine loader takes.
  capture::NewFolder written(folder);
  capture::StartMachineFolder(written);
  capture::Recording recording;
  Record(recording);
  std::vector<std::string> notes = recording.notes;
  const std::vector<capture::MachineFile> files = capture::MachineFiles(recording, notes);
  notes = Distinct(notes);
  capture::WriteMachineFolder(written, files, notes);

  const std::u8string shown = folder.u8string();
  ordered_json document{{"folder", std::string(reinterpret_cast<const char*>(shown.data()), shown.size())},
                        {"files", ordered_json::array()},
                        {"notes", ordered_json::array()}};
  for (const capture::MachineFile& file : files)
    if (!file.folder) document["files"].push_back(file.path);
  document["files"].push_back(platform::portable::kCaptureRecordFileName);
  for (const std::string& note : notes) document["notes"].push_back(note);
  WriteAnswer(context, kName, document, Table(document));
  return tools::kExitOk;
}

const CommandRegistration kRegistration{
    Command{kName,
            "DIR",
            "writes what the module reads here into DIR, a new machine folder for --machine DIR\n"
            "                    anywhere; it identifies the machine (serial numbers, GUIDs)",
            1,
            1,
            &Run,
            {}}};

}  // namespace
}  // namespace vtx::inspect
