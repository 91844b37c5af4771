// IniDocument::Load and ReadIniString on real files through the real files port (Wine's own file
// calls under the Windows build), and on a scripted port for the failures a real disk does not
// produce on demand.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config_text/ini_document.h"
#include "config_text/lock_wait.h"
#include "config_text/read_ini_string.h"
#include "ini_dump.h"
#include "machine_builder.h"
#include "native_file.h"
#include "platform/backends.h"
#include "platform/last_error.h"
#include "temp_folder.h"
#include "test_files.h"

namespace vtx {
namespace {

using test::DumpIni;
using test::WidePath;

constexpr char kSetupIni[] =
    "[Common]\r\nInstallCookie=abc\r\nEdition=3\r\n[product.parts.current]\r\nprogram=12.0.1\r\n";

class IniLoadTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
};

TEST_F(IniLoadTest, LoadsAFileAndSetsTheLastErrorToZero) {
  const auto path = test::WriteTestFile(folder.path(), "setup.ini", kSetupIni);
  platform::SetLastError(platform::kErrorAccessDenied);
  IniDocument document;
  ASSERT_TRUE(document.Load(WidePath(path)));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorSuccess);
  EXPECT_EQ(document.Section(u"common").GetString(u"installcookie", u""), u"abc");
  EXPECT_EQ(document.Section(u"product.parts.current").GetString(u"program", u""), u"12.0.1");
  EXPECT_TRUE(document.values.empty());
}

TEST_F(IniLoadTest, AnEmptyFileLoadsWithEveryLookupAtItsDefault) {
  IniDocument document;
  ASSERT_TRUE(document.Load(WidePath(test::WriteTestFile(folder.path(), "empty.ini", ""))));
  EXPECT_EQ(document.Section(u"Common").GetInt(u"Edition", -1), -1);
  EXPECT_EQ(document.Section(u"Common").GetString(u"x", u"d"), u"d");
}

TEST_F(IniLoadTest, FailuresKeepTheContentAndReportTheSystemCode) {
  IniDocument document;
  ASSERT_TRUE(document.Load(WidePath(test::WriteTestFile(folder.path(), "setup.ini", kSetupIni))));
  const std::string loaded = DumpIni(document);

  const struct {
    std::filesystem::path path;
    platform::Status status;
  } failures[] = {
      {folder.path() / "missing.ini", platform::kErrorFileNotFound},
      {folder.path() / "missing folder" / "setup.ini", platform::kErrorPathNotFound},
      {folder.path(), platform::kErrorAccessDenied},
  };
  for (const auto& failure : failures) {
    EXPECT_FALSE(document.Load(WidePath(failure.path))) << failure.path.string();
    EXPECT_EQ(platform::GetLastError(), failure.status) << failure.path.string();
    EXPECT_EQ(DumpIni(document), loaded);
  }
}

TEST_F(IniLoadTest, TheSameDocumentFromEveryEncoding) {
  const std::string utf8 = "[Common]\r\nName=Caf\xC3\xA9\r\n[a.b]\r\nx=1\r\n";
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  for (const char16_t unit : to_wide(utf8)) {
    utf16le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    utf16be += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  const std::string files[] = {utf8, "\xEF\xBB\xBF" + utf8, utf16le, utf16be};
  std::string first;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    IniDocument document;
    ASSERT_TRUE(
        document.Load(WidePath(test::WriteTestFile(folder.path(), "f" + std::to_string(i) + ".ini", files[i]))));
    if (i == 0) first = DumpIni(document);
    EXPECT_EQ(DumpIni(document), first) << "file " << i;
  }
  EXPECT_EQ(first, "[a]\n[a.b]\nx=1\n[Common]\nName=Caf\xC3\xA9\n");
}

TEST_F(IniLoadTest, AFileOf4GiBOrMoreIsTooLarge) {
  for (const std::uint64_t size : {0x100000000ull, 0x100000001ull}) {
    const auto path = folder.path() / "huge.ini";
    test::MakeSparseFile(path, size);
    IniDocument document;
    EXPECT_FALSE(document.Load(WidePath(path)));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileTooLarge) << size;
  }
}

TEST_F(IniLoadTest, AFileTheAddressSpaceCannotHoldIsOutOfMemory) {
  if (sizeof(void*) > 4) GTEST_SKIP() << "only a 32-bit process runs out of address space on demand";
  for (const std::uint64_t size : {0xC0000000ull, 0xFFFFFFFFull}) {
    const auto path = folder.path() / "large.ini";
    test::MakeSparseFile(path, size);
    IniDocument document;
    EXPECT_FALSE(document.Load(WidePath(path)));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorNotEnoughMemory) << size;
  }
}

// Runs Load on another thread; the future answers the document's text.
std::future<std::string> LoadAsync(const std::filesystem::path& path) {
  return std::async(std::launch::async, [path] {
    IniDocument document;
    if (!document.Load(WidePath(path))) return "failed with " + std::to_string(platform::GetLastError());
    return DumpIni(document);
  });
}

TEST_F(IniLoadTest, AnExclusiveHolderMakesLoadWaitUntilItReleases) {
  const auto path = test::WriteTestFile(folder.path(), "setup.ini", "[old]\nk=v\n");
  test::FileLockHolder writer(path, test::FileLockHolder::Kind::kExclusive);
  ASSERT_TRUE(writer.locked());
  std::future<std::string> load = LoadAsync(path);
  EXPECT_EQ(load.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  writer.Rewrite("[new]\nk=w\n");
  writer.Release();
  ASSERT_EQ(load.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // What the writer wrote while it held the lock, never the old text.
  EXPECT_EQ(load.get(), "[new]\nk=w\n");
}

TEST_F(IniLoadTest, ASharedHolderDoesNotBlockLoad) {
  const auto path = test::WriteTestFile(folder.path(), "setup.ini", "[a]\nk=v\n");
  test::FileLockHolder reader(path, test::FileLockHolder::Kind::kShared);
  ASSERT_TRUE(reader.locked());
  std::future<std::string> load = LoadAsync(path);
  const bool finished = load.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  reader.Release();  // lets a wrongly waiting Load finish before the test ends
  ASSERT_TRUE(finished);
  EXPECT_EQ(load.get(), "[a]\nk=v\n");
  // Load's own lock is gone: an exclusive lock is granted at once.
  test::FileLockHolder writer(path, test::FileLockHolder::Kind::kExclusive);
  EXPECT_TRUE(writer.locked());
}

// Records the files it hears of, then runs `then` (which may release the holder or throw).
class RecordingObserver final : public LockWaitObserver {
 public:
  explicit RecordingObserver(std::function<void()> then) : then_(std::move(then)) {}
  std::vector<std::u16string> heard;
  void BeforeWait(const std::u16string& path) override {
    heard.push_back(path);
    then_();
  }

 private:
  std::function<void()> then_;
};

struct Abandoned {};

TEST_F(IniLoadTest, AnObserverHearsOfAConflictingLockBeforeTheWaitAndMayAbandonIt) {
  const auto path = test::WriteTestFile(folder.path(), "setup.ini", "[old]\nk=v\n");
  const std::u16string wide = WidePath(path);
  {
    // No conflict: the observer hears nothing, even of a shared holder.
    test::FileLockHolder reader(path, test::FileLockHolder::Kind::kShared);
    RecordingObserver observer([] {});
    const ScopedLockWaitObserver scope(observer);
    IniDocument document;
    ASSERT_TRUE(document.Load(wide));
    EXPECT_TRUE(observer.heard.empty());
  }
  {
    // The observer returns: the reader waits, here for a writer the observer lets finish.
    test::FileLockHolder writer(path, test::FileLockHolder::Kind::kExclusive);
    ASSERT_TRUE(writer.locked());
    RecordingObserver observer([&] {
      writer.Rewrite("[new]\nk=w\n");
      writer.Release();
    });
    const ScopedLockWaitObserver scope(observer);
    IniDocument document;
    ASSERT_TRUE(document.Load(wide));
    EXPECT_EQ(DumpIni(document), "[new]\nk=w\n");
    EXPECT_EQ(observer.heard, std::vector<std::u16string>{wide});
  }
  {
    // The observer throws: the read is abandoned, the document untouched, the file closed.
    test::FileLockHolder writer(path, test::FileLockHolder::Kind::kExclusive);
    ASSERT_TRUE(writer.locked());
    RecordingObserver observer([] { throw Abandoned{}; });
    const ScopedLockWaitObserver scope(observer);
    IniDocument document;
    const std::string kept = "[kept]\nk=1\n";
    document.Parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()));
    EXPECT_THROW(document.Load(wide), Abandoned);
    EXPECT_EQ(DumpIni(document), "[kept]\nk=1\n");
    EXPECT_EQ(observer.heard.size(), 1u);
  }
  // Every scope has ended: no observer is left, and nothing of the reader holds the file.
  EXPECT_EQ(CurrentLockWaitObserver(), nullptr);
  test::FileLockHolder writer(path, test::FileLockHolder::Kind::kExclusive);
  EXPECT_TRUE(writer.locked());
}

TEST_F(IniLoadTest, ReadIniStringAnswersTheValueOrItsDefault) {
  const std::u16string path = WidePath(test::WriteTestFile(folder.path(), "setup.ini", kSetupIni));
  platform::SetLastError(platform::kErrorAccessDenied);
  EXPECT_EQ(ReadIniString(path, u"COMMON", u"installcookie", u"none"), u"abc");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorSuccess);
  EXPECT_EQ(ReadIniString(path, u"product.parts.current", u"program", u"none"), u"12.0.1");
  EXPECT_EQ(ReadIniString(path, u"Common", u"missing", u"none"), u"none");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorSuccess);
  EXPECT_EQ(ReadIniString(WidePath(folder.path() / "missing.ini"), u"Common", u"InstallCookie", u"none"), u"none");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
}

TEST(IniLoadEmulated, AMachinePathReadsTheFileOfTheMachinesDrive) {
  test::MachineBuilder builder;
  builder.File("C:\\Program Files\\Vantor\\setup\\setup.ini", kSetupIni);
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());

  EXPECT_EQ(ReadIniString(u"C:\\Program Files\\Vantor\\setup\\setup.ini", u"Common", u"InstallCookie", u""), u"abc");
  // Windows names are found without regard to case.
  EXPECT_EQ(ReadIniString(u"c:\\PROGRAM FILES\\vantor\\Setup\\SETUP.INI", u"Common", u"InstallCookie", u""), u"abc");
  EXPECT_EQ(ReadIniString(u"C:\\Program Files\\Vantor\\setup\\missing.ini", u"Common", u"InstallCookie", u"d"), u"d");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_EQ(ReadIniString(u"D:\\setup.ini", u"Common", u"InstallCookie", u"d"), u"d");
  EXPECT_EQ(platform::GetLastError(), platform::kErrorPathNotFound);
}

// A files port that plays one file and can fail at any step, and counts what is held.
class ScriptedFiles final : public platform::FilesPort {
 public:
  platform::Status open_status = platform::kErrorSuccess;
  platform::Status lock_status = platform::kErrorSuccess;
  platform::Status size_status = platform::kErrorSuccess;
  platform::Status read_status = platform::kErrorSuccess;
  std::string content;
  std::uint64_t reported_size = 0;
  std::uint32_t reported_read = 0;
  int open_handles = 0;
  int held_locks = 0;
  int reads = 0;
  std::uint32_t lock_flags = 0xFF;
  std::uint64_t lock_offset = 1;
  std::uint32_t lock_low = 0;
  std::uint32_t lock_high = 1;

  platform::Status CreateFileW(const char16_t*, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                               std::uint32_t flags, platform::FileHandle& file) override {
    EXPECT_EQ(access, platform::kFileReadData);
    EXPECT_EQ(share, 7u);
    EXPECT_EQ(disposition, platform::kOpenExisting);
    EXPECT_EQ(flags, platform::kFileFlagSequentialScan);
    if (open_status != platform::kErrorSuccess) return open_status;
    ++open_handles;
    file = this;
    return platform::kErrorSuccess;
  }
  platform::Status LockFileEx(platform::FileHandle, std::uint32_t flags, std::uint64_t offset, std::uint32_t low,
                              std::uint32_t high) override {
    lock_flags = flags;
    lock_offset = offset;
    lock_low = low;
    lock_high = high;
    if (lock_status != platform::kErrorSuccess) return lock_status;
    ++held_locks;
    return platform::kErrorSuccess;
  }
  platform::Status UnlockFileEx(platform::FileHandle, std::uint64_t offset, std::uint32_t low,
                                std::uint32_t high) override {
    EXPECT_EQ(offset, lock_offset);
    EXPECT_EQ(low, lock_low);
    EXPECT_EQ(high, lock_high);
    --held_locks;
    return platform::kErrorSuccess;
  }
  platform::Status GetFileSizeEx(platform::FileHandle, std::uint64_t& size) override {
    EXPECT_EQ(held_locks, 1) << "the size is asked under the lock";
    if (size_status != platform::kErrorSuccess) return size_status;
    size = reported_size;
    return platform::kErrorSuccess;
  }
  platform::Status ReadFile(platform::FileHandle, void* buffer, std::uint32_t size, std::uint32_t& read) override {
    EXPECT_EQ(held_locks, 1) << "the file is read under the lock";
    EXPECT_EQ(size, reported_size);
    ++reads;
    if (read_status != platform::kErrorSuccess) return read_status;
    std::memcpy(buffer, content.data(), std::min<std::size_t>(content.size(), size));
    read = reported_read;
    return platform::kErrorSuccess;
  }
  platform::Status CloseHandle(platform::FileHandle) override {
    --open_handles;
    return platform::kErrorSuccess;
  }
};

TEST(IniLoadScripted, EveryFailureReleasesWhatWasTakenAndIsReported) {
  struct Step {
    platform::Status ScriptedFiles::*status;
    platform::Status code;
    const char* comment;
  };
  const Step steps[] = {
      {&ScriptedFiles::open_status, platform::kErrorAccessDenied, "open"},
      {&ScriptedFiles::lock_status, platform::kErrorLockViolation, "lock"},
      {&ScriptedFiles::size_status, platform::kErrorInvalidHandle, "size"},
      {&ScriptedFiles::read_status, 23, "read (a data error)"},
  };
  for (const Step& step : steps) {
    ScriptedFiles files;
    files.content = "[a]\nk=v\n";
    files.reported_size = files.reported_read = static_cast<std::uint32_t>(files.content.size());
    files.*step.status = step.code;
    platform::ScopedBackends scope(platform::Backends{.files = &files});
    IniDocument document;
    EXPECT_FALSE(document.Load(u"setup.ini")) << step.comment;
    EXPECT_EQ(platform::GetLastError(), step.code) << step.comment;
    EXPECT_EQ(files.open_handles, 0) << step.comment;
    EXPECT_EQ(files.held_locks, 0) << step.comment;
  }
}

TEST(IniLoadScripted, TakesASharedWaitingLockOfTheFirst4GiBAndKeepsWhatWasRead) {
  ScriptedFiles files;
  files.content = "[a]\nk=v\n[b]\nx=y\n";
  files.reported_size = files.content.size();
  files.reported_read = 8;  // the file shrank between the size and the read
  platform::ScopedBackends scope(platform::Backends{.files = &files});
  IniDocument document;
  ASSERT_TRUE(document.Load(u"setup.ini"));
  EXPECT_EQ(files.lock_flags, 0u);
  EXPECT_EQ(files.lock_offset, 0u);
  EXPECT_EQ(files.lock_low, 0xFFFFFFFFu);
  EXPECT_EQ(files.lock_high, 0u);
  EXPECT_EQ(DumpIni(document), "[a]\nk=v\n");
  EXPECT_EQ(files.open_handles, 0);
  EXPECT_EQ(files.held_locks, 0);

  // A port that claims more bytes than were asked for gets no read past the buffer.
  files.reported_read = 1000;
  ASSERT_TRUE(document.Load(u"setup.ini"));
  EXPECT_EQ(DumpIni(document), "[a]\nk=v\n[b]\nx=y\n");
}

TEST(IniLoadScripted, FourGiBLessOneByteIsReadFourGiBIsTooLarge) {
  // The size is only reported: the read answers the few bytes there are, so the test needs
  // neither a large file nor the memory to read one.
  const bool wide_address_space = sizeof(void*) > 4;
  const struct {
    std::uint64_t size;
    platform::Status status;
    int reads;
  } cases[] = {
      // A 32-bit process cannot hold the buffer, so it runs out of memory instead of reading.
      {0xFFFFFFFFull, wide_address_space ? platform::kErrorSuccess : platform::kErrorNotEnoughMemory,
       wide_address_space ? 1 : 0},
      {0x100000000ull, platform::kErrorFileTooLarge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ScriptedFiles files;
    files.content = "[a]\nk=v\n";
    files.reported_size = c.size;
    files.reported_read = static_cast<std::uint32_t>(files.content.size());
    platform::ScopedBackends scope(platform::Backends{.files = &files});
    IniDocument document;
    EXPECT_EQ(document.Load(u"setup.ini"), c.status == platform::kErrorSuccess);
    EXPECT_EQ(platform::GetLastError(), c.status);
    EXPECT_EQ(files.reads, c.reads);
    EXPECT_EQ(DumpIni(document), c.status == platform::kErrorSuccess ? "[a]\nk=v\n" : "");
    EXPECT_EQ(files.open_handles, 0);
    EXPECT_EQ(files.held_locks, 0);
  }
}

}  // namespace
}  // namespace vtx
