#include "install_state/run_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_builder.h"
#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/portable/utf_strings.h"

namespace vtx::provo {
namespace {

using namespace platform;

// Processes as a script: records every call, answers what the test sets.
class ScriptedProcesses final : public ProcessesPort {
 public:
  // Any other value makes CreateProcessW return before it hands out handles or counts them as
  // open.
  Status create_status = kErrorSuccess;
  Status resume_status = kErrorSuccess;
  std::vector<std::string> calls;
  std::u16string application;
  std::u16string command_line;
  std::uint32_t flags = 0;
  // Set to 2 by a successful create and lowered by one for each close of the process or thread
  // handle, so closing both gives 2 - 1 - 1 = 0.
  int open_handles = 0;

  Status CreateProcessW(const char16_t* application_name, char16_t* line, std::uint32_t creation_flags,
                        ProcessInformation& information) override {
    calls.push_back("create");
    // A null application name is recorded as "(none)", which keeps it apart from a name that is
    // empty.
    application = application_name != nullptr ? application_name : u"(none)";
    command_line = line;
    flags = creation_flags;
    if (create_status != kErrorSuccess) return create_status;
    // The addresses of two private members serve as handles, so later calls can tell the right
    // handle from a wrong one by comparing pointers. 40 is the process id that must come back in
    // AllowSetForegroundWindow.
    information = {&process_, &thread_, 40, 41};
    open_handles = 2;
    return kErrorSuccess;
  }
  Status AllowSetForegroundWindow(std::uint32_t id) override {
    calls.push_back("foreground " + std::to_string(id));
    // The tests expect "resume" after this refusal, so its status must not end the run.
    return kErrorAccessDenied;  // a background host may not hand the foreground on
  }
  Status ResumeThread(ThreadHandle thread) override {
    // A question mark records a call with the wrong handle, which makes the comparison of the call
    // list fail.
    calls.push_back(thread == &thread_ ? "resume" : "resume?");
    return resume_status;
  }
  Status TerminateProcess(ProcessHandle process, std::uint32_t) override {
    calls.push_back(process == &process_ ? "terminate" : "terminate?");
    return kErrorSuccess;
  }
  std::uint32_t WaitForSingleObject(ProcessHandle process, std::uint32_t milliseconds) override {
    calls.push_back(process == &process_ && milliseconds == kInfinite ? "wait" : "wait?");
    return kWaitObject0;
  }
  Status GetExitCodeProcess(ProcessHandle, std::uint32_t& exit_code) override {
    calls.push_back("exit code");
    // A nonzero exit code is still a successful run: run_process returns true and passes 1603 on.
    exit_code = 1603;
    return kErrorSuccess;
  }
  Status CloseHandle(void* handle) override {
    if (handle == &process_ || handle == &thread_) --open_handles;
    return kErrorSuccess;
  }

 private:
  int process_ = 0;
  int thread_ = 0;
};

TEST(RunProcess, CreatesSuspendedHandsOnTheForegroundResumesWaitsAndCloses) {
  ScriptedProcesses processes;
  // The script is declared before the scope, so it is destroyed after the scope has stopped
  // pointing to it.
  ScopedBackends scope(Backends{nullptr, nullptr, nullptr, nullptr, &processes});
  std::u16string command_line = u"\"C:\\P\\setup\\provo.exe\"";
  std::uint32_t exit_code = 0;
  EXPECT_TRUE(run_process(command_line, &exit_code));
  EXPECT_EQ(processes.application, u"(none)");
  EXPECT_EQ(processes.command_line, u"\"C:\\P\\setup\\provo.exe\"");
  // Suspended creation is what leaves room for the foreground call between "create" and "resume".
  EXPECT_EQ(processes.flags, 0x24u);
  EXPECT_EQ(processes.calls, (std::vector<std::string>{"create", "foreground 40", "resume", "wait", "exit code"}));
  EXPECT_EQ(exit_code, 1603u);
  EXPECT_EQ(processes.open_handles, 0);

  processes.calls.clear();
  EXPECT_TRUE(run_process(command_line, nullptr));  // no exit code asked: no wait
  EXPECT_EQ(processes.calls, (std::vector<std::string>{"create", "foreground 40", "resume"}));
  EXPECT_EQ(processes.open_handles, 0);
}

TEST(RunProcess, FailuresReportTheCodeAndCloseWhatWasOpened) {
  ScriptedProcesses processes;
  ScopedBackends scope(Backends{nullptr, nullptr, nullptr, nullptr, &processes});
  std::u16string command_line = u"\"C:\\none.exe\"";
  // No scripted call yields 7, so finding it at the end proves that a failed run left the caller's
  // variable alone.
  std::uint32_t exit_code = 7;

  processes.create_status = kErrorFileNotFound;
  EXPECT_FALSE(run_process(command_line, &exit_code));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_EQ(exit_code, 7u);

  // A process that cannot be resumed is ended rather than waited for forever.
  processes.create_status = kErrorSuccess;
  processes.resume_status = kErrorAccessDenied;
  processes.calls.clear();
  EXPECT_FALSE(run_process(command_line, &exit_code));
  // Ending the process and closing the handles succeed after the failed resume; the code of the
  // resume must outlast that cleanup.
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(processes.calls, (std::vector<std::string>{"create", "foreground 40", "resume", "terminate"}));
  EXPECT_EQ(processes.open_handles, 0);
  EXPECT_EQ(exit_code, 7u);
}

TEST(RunProgram, NamesTheProgramAndRefusesAQuoteInItsPath) {
  ScriptedProcesses processes;
  ScopedBackends scope(Backends{nullptr, nullptr, nullptr, nullptr, &processes});
  std::uint32_t exit_code = 0;
  EXPECT_TRUE(run_program(u"C:\\Program Files\\V\\setup\\provo.exe", &exit_code));
  // With the program named apart from the quoted line, the blank in "Program Files" cannot make
  // the system try C:\Program.exe first.
  EXPECT_EQ(processes.application, u"C:\\Program Files\\V\\setup\\provo.exe");
  EXPECT_EQ(processes.command_line, u"\"C:\\Program Files\\V\\setup\\provo.exe\"");

  // A folder from the registry that closes the quote would otherwise run C:\x.exe with arguments.
  processes.calls.clear();
  // The empty path is refused with the same code as the quote, and before any process call is
  // made.
  for (const char16_t* program : {u"C:\\x\" & evil \"\\setup\\provo.exe", u""}) {
    EXPECT_FALSE(run_program(program, &exit_code));
    EXPECT_EQ(GetLastError(), kErrorInvalidName);
  }
  EXPECT_TRUE(processes.calls.empty());
}

TEST(RunProgram, StartsNothingByARelativePath) {
  ScriptedProcesses processes;
  ScopedBackends scope(Backends{nullptr, nullptr, nullptr, nullptr, &processes});
  std::uint32_t exit_code = 7;
  // The system would look for each of these in the current folder (or that of the drive).
  for (const char16_t* program : {u"setup\\provo.exe", u"provo.exe", u".\\setup\\provo.exe", u"C:setup\\provo.exe"}) {
    EXPECT_FALSE(run_program(program, &exit_code)) << platform::portable::ToUtf8(program);
    EXPECT_EQ(GetLastError(), kErrorBadPathname);
  }
  EXPECT_TRUE(processes.calls.empty());
  EXPECT_EQ(exit_code, 7u);
}

TEST(RunProgram, RunsTheStandInInstallerOfAMachineAndWaitsForIt) {
  test::MachineBuilder builder;
  builder.Installer("C:\\Program Files\\Vantor\\setup", test::InstallerVariant::kWrites, "[Common]\r\nEdition=3\r\n");
  const auto machine = builder.Load();
  ScopedBackends scope(machine->backends());

  std::uint32_t exit_code = 99;
  ASSERT_TRUE(run_program(u"C:\\Program Files\\Vantor\\setup\\provo.exe", &exit_code));
  EXPECT_EQ(exit_code, 0u);
  EXPECT_EQ(builder.InstallerRuns("C:\\Program Files\\Vantor\\setup"), 1);
  std::ifstream written(builder.HostPath("C:\\Program Files\\Vantor\\setup\\setup.ini"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "[Common]\r\nEdition=3\r\n");

  EXPECT_FALSE(run_program(u"C:\\Program Files\\Vantor\\setup\\missing.exe", &exit_code));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

}  // namespace
}  // namespace vtx::provo
