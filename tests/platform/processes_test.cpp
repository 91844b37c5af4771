#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine_builder.h"
#include "platform/backends.h"
#include "platform/portable/utf_strings.h"
#include "temp_folder.h"
#include "test_binaries.h"

namespace vtx::platform {
namespace {

namespace fs = std::filesystem;

// The stand-in installer copied into a folder of its own, set to fail with `code`.
fs::path FailingInstaller(const fs::path& folder, int code) {
  const fs::path program = test::BuiltProgram("provo.exe");
  fs::copy_file(program, folder / program.filename());
  // The settings lie beside the copied program, so two tests with different codes do not disturb
  // each other. The temporary stream is flushed and closed at the end of this statement, before
  // the caller can start the program.
  std::ofstream(folder / "provo.ini") << "[Provo]\nVariant=fail\nExitCode=" << code << "\n";
  return folder / program.filename();
}

TEST(Processes, RunsAProgramSuspendedUntilResumedAndReportsItsExitCode) {
  test::TempFolder folder;
  const std::u16string program = FailingInstaller(folder.path(), 7).u16string();
  // The quotes keep a folder name with spaces in one piece. The string is not const because the
  // call takes a pointer to writable characters, as the Windows function does.
  std::u16string command_line = u"\"" + program + u"\"";
  ProcessesPort& processes = *RealBackends().processes;

  ProcessInformation created;
  // An assertion rather than an expectation: without a created process the handles used below
  // would mean nothing.
  ASSERT_EQ(
      processes.CreateProcessW(program.c_str(), command_line.data(), kCreateSuspended | kNormalPriorityClass, created),
      kErrorSuccess);
  EXPECT_NE(created.process_id, 0u);
  std::uint32_t exit_code = 0;
#ifdef _WIN32
  // Linux has no suspended start; on Windows nothing of the program has run yet.
  EXPECT_EQ(processes.WaitForSingleObject(created.process, 200), kWaitTimeout);
  EXPECT_FALSE(fs::exists(folder.path() / "provo.runs"));
  EXPECT_EQ(processes.GetExitCodeProcess(created.process, exit_code), kErrorSuccess);
  EXPECT_EQ(exit_code, kStillActive);
#endif
  EXPECT_EQ(processes.ResumeThread(created.thread), kErrorSuccess);
  // The wait has to come before the exit code is read, since a process that still runs reports
  // kStillActive instead of its own code.
  EXPECT_EQ(processes.WaitForSingleObject(created.process, kInfinite), kWaitObject0);
  EXPECT_EQ(processes.GetExitCodeProcess(created.process, exit_code), kErrorSuccess);
  EXPECT_EQ(exit_code, 7u);
  EXPECT_TRUE(fs::exists(folder.path() / "provo.runs"));
  EXPECT_EQ(processes.CloseHandle(created.thread), kErrorSuccess);
  EXPECT_EQ(processes.CloseHandle(created.process), kErrorSuccess);
}

TEST(Processes, AMissingProgramIsNotFoundAndLeavesTheInformationAlone) {
  test::TempFolder folder;
  const std::u16string program = (folder.path() / "none.exe").u16string();
  std::u16string command_line = u"\"" + program + u"\"";
  ProcessInformation created;
  // With no application name the program is taken from the quoted command line, so this also
  // covers the lookup by command line alone.
  EXPECT_EQ(RealBackends().processes->CreateProcessW(nullptr, command_line.data(), kCreateSuspended, created),
            kErrorFileNotFound);
  EXPECT_EQ(created.process, nullptr);
}

TEST(Processes, TerminateEndsASuspendedProcessWithTheGivenCode) {
  test::TempFolder folder;
  const std::u16string program = FailingInstaller(folder.path(), 3).u16string();
  std::u16string command_line = u"\"" + program + u"\"";
  ProcessesPort& processes = *RealBackends().processes;
  ProcessInformation created;
  ASSERT_EQ(processes.CreateProcessW(program.c_str(), command_line.data(), kCreateSuspended, created), kErrorSuccess);
  // The result is kept instead of checked, because it decides which exit code is right: 42 if the
  // termination took effect, otherwise the 3 from the ini file.
  const Status terminated = processes.TerminateProcess(created.process, 42);
  EXPECT_EQ(processes.WaitForSingleObject(created.process, kInfinite), kWaitObject0);
  std::uint32_t exit_code = 0;
  EXPECT_EQ(processes.GetExitCodeProcess(created.process, exit_code), kErrorSuccess);
  // On Linux the program may have ended on its own before it could be terminated.
  EXPECT_EQ(exit_code, terminated == kErrorSuccess ? 42u : 3u);
  processes.CloseHandle(created.thread);
  processes.CloseHandle(created.process);
}

// A machine runs none of its files: its installer is started as the build's own stand-in,
// working in the machine's setup folder, and the file there (a script that would leave a marker)
// is not executed. A program the machine lacks is answered as Windows answers.
TEST(EmulatedProcesses, RunTheBuildsStandInForTheInstallerAndNothingOfTheMachine) {
  test::MachineBuilder builder;
  builder.Installer("C:\\Program Files\\Vantor\\setup", test::InstallerVariant::kFails);
  builder.File("C:\\Program Files\\Vantor\\other.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
  fs::permissions(builder.HostPath("C:\\Program Files\\Vantor\\other.exe"), fs::perms::owner_all,
                  fs::perm_options::add);
  builder.Folder("C:\\Program Files\\Vantor\\folder\\provo.exe");
#ifndef _WIN32
  // A link under the installer's name, even to a file of the machine, is no installer.
  builder.File("C:\\Program Files\\Vantor\\linked\\target", "x");
  fs::create_symlink("target", builder.HostPath("C:\\Program Files\\Vantor\\linked\\provo.exe"));
#endif
  const auto machine = builder.Load();
  ProcessesPort& processes = *machine->backends().processes;

  for (const bool named : {false, true}) {
    std::u16string command_line = u"\"C:\\program files\\Vantor\\setup\\PROVO.exe\"";
    ProcessInformation created;
    ASSERT_EQ(processes.CreateProcessW(named ? u"C:\\Program Files\\Vantor\\setup\\provo.exe" : nullptr,
                                       command_line.data(), kCreateSuspended, created),
              kErrorSuccess);
    EXPECT_EQ(processes.ResumeThread(created.thread), kErrorSuccess);
    EXPECT_EQ(processes.WaitForSingleObject(created.process, kInfinite), kWaitObject0);
    std::uint32_t exit_code = 0;
    EXPECT_EQ(processes.GetExitCodeProcess(created.process, exit_code), kErrorSuccess);
    EXPECT_EQ(exit_code, 1u);  // the fail variant's code, from the machine's provo.ini
    processes.CloseHandle(created.thread);
    processes.CloseHandle(created.process);
  }
  EXPECT_EQ(builder.InstallerRuns("C:\\Program Files\\Vantor\\setup"), 2);
  EXPECT_FALSE(builder.MachineFileRan("C:\\Program Files\\Vantor\\setup"));

  struct Refused {
    const char16_t* command_line;
    Status status;
  };
  const Refused refused[] = {
      {u"\"Q:\\provo.exe\"", kErrorPathNotFound},                                 // no such drive
      {u"\"C:\\Program Files\\Vantor\\provo.exe\"", kErrorFileNotFound},          // no such file
      {u"\"C:\\Program Files\\Nowhere\\provo.exe\"", kErrorPathNotFound},         // no such folder
      {u"\"C:\\Program Files\\Vantor\\other.exe\"", kErrorAccessDenied},          // a file, not the installer
      {u"\"C:\\Program Files\\Vantor\\folder\\provo.exe\"", kErrorAccessDenied},  // a folder
#ifndef _WIN32
      {u"\"C:\\Program Files\\Vantor\\linked\\provo.exe\"", kErrorAccessDenied},  // a link
#endif
  };
  for (const Refused& r : refused) {
    std::u16string command_line = r.command_line;
    ProcessInformation created;
    EXPECT_EQ(processes.CreateProcessW(nullptr, command_line.data(), kCreateSuspended, created), r.status)
        << portable::ToUtf8(r.command_line);
    EXPECT_EQ(created.process, nullptr);
  }
  EXPECT_FALSE(fs::exists(builder.HostPath("C:\\Program Files\\Vantor\\ran")));
}

TEST(SystemInfo, TheRealSourcesAnswer) {
  SystemInfoPort& system = *RealBackends().system_info;
  std::int64_t frequency = 0, first = 0, second = 0;
  EXPECT_EQ(system.QueryPerformanceFrequency(frequency), kErrorSuccess);
  EXPECT_GT(frequency, 0);
  EXPECT_EQ(system.QueryPerformanceCounter(first), kErrorSuccess);
  EXPECT_EQ(system.QueryPerformanceCounter(second), kErrorSuccess);
  // Equality is allowed because both readings can fall within one tick of the counter.
  EXPECT_GE(second, first);

  MemoryStatus memory;
  EXPECT_EQ(system.GlobalMemoryStatusEx(memory), kErrorSuccess);
  EXPECT_GT(memory.available_physical, 0u);
  EXPECT_LE(memory.available_physical, memory.total_physical);
  DiskFreeSpace disk;
  EXPECT_EQ(system.GetDiskFreeSpaceExW(nullptr, disk), kErrorSuccess);
  EXPECT_LE(disk.free_bytes_available_to_caller, disk.total_bytes);
  SystemTimes times;
  EXPECT_EQ(system.GetSystemTimes(times), kErrorSuccess);
  // Kernel time includes idle time on Windows, so it can't be the smaller of the two.
  EXPECT_GE(times.kernel, times.idle);
  std::uint64_t now = 0;
  system.GetSystemTimeAsFileTime(now);
  // The unit is 100 nanoseconds since 1601: 132e15 of them are 13.2e9 seconds, or about 418 years.
  EXPECT_GT(now, 132'000'000'000'000'000u);  // after 2019

  CryptProvider provider = 0;
  ASSERT_EQ(system.CryptAcquireContextW(nullptr, u"Microsoft Base Cryptographic Provider v1.0", kProvRsaFull,
                                        kCryptVerifyContext | kCryptSilent, provider),
            kErrorSuccess);
  std::uint8_t a[16] = {}, b[16] = {};
  EXPECT_EQ(system.CryptGenRandom(provider, sizeof a, a), kErrorSuccess);
  EXPECT_EQ(system.CryptGenRandom(provider, sizeof b, b), kErrorSuccess);
  // Two independent draws of 128 bits practically never match, so equal buffers would mean that
  // nothing was filled in.
  EXPECT_NE(std::string(a, a + 16), std::string(b, b + 16));
  EXPECT_EQ(system.CryptReleaseContext(provider), kErrorSuccess);
}

}  // namespace
}  // namespace vtx::platform
