// The real files port of this platform (Wine's own calls under the Windows build): the answers
// the ini reader relies on, the same on both systems.

#include "platform/files_port.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/backends.h"
#include "platform/unique_file.h"
#include "temp_folder.h"
#include "test_files.h"

namespace vtx::platform {
namespace {

constexpr std::uint32_t kShareAll = kFileShareRead | kFileShareWrite | kFileShareDelete;
constexpr std::uint32_t kLockLength = 0xFFFFFFFF;

class FilesPortTest : public ::testing::Test {
 protected:
  Status Open(const std::filesystem::path& path, std::uint32_t access, UniqueFile& file) {
    FileHandle handle = nullptr;
    const Status status = files.CreateFileW(test::WidePath(path).c_str(), access, kShareAll, kOpenExisting,
                                            kFileFlagSequentialScan, handle);
    if (status == kErrorSuccess) file = UniqueFile(OpenFile{&files, handle});
    return status;
  }

  FilesPort& files = *RealBackends().files;
  test::TempFolder folder;
};

TEST_F(FilesPortTest, OpeningAnswersTheWindowsCodes) {
  UniqueFile file;
  EXPECT_EQ(Open(folder.path() / "missing.ini", kFileReadData, file), kErrorFileNotFound);
  EXPECT_EQ(Open(folder.path() / "no folder" / "missing.ini", kFileReadData, file), kErrorPathNotFound);
  // A folder is not a file.
  EXPECT_EQ(Open(folder.path(), kFileReadData, file), kErrorAccessDenied);
  EXPECT_FALSE(file.valid());
}

#ifndef _WIN32
// A FIFO in the path would read as an empty file, or hold the reader while a writer keeps it
// open: refused like a folder, at once, whether or not anyone writes.
TEST_F(FilesPortTest, AFifoIsRefusedLikeAFolder) {
  const auto fifo = folder.path() / "setup.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  UniqueFile file;
  EXPECT_EQ(Open(fifo, kFileReadData, file), kErrorAccessDenied);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(Open(fifo, kFileReadData, file), kErrorAccessDenied);
  ::close(writer);
  EXPECT_FALSE(file.valid());
}
#endif

// A device opens like a file on both systems but holds no file's contents (nothing, or no end):
// refused as a folder is, so that a state file linked to /dev/null is no empty state file.
TEST_F(FilesPortTest, ADeviceIsRefusedLikeAFolder) {
#ifdef _WIN32
  const std::filesystem::path devices[] = {"NUL"};
#else
  const std::filesystem::path devices[] = {folder.path() / "null.ini", folder.path() / "zero.ini"};
  std::filesystem::create_symlink("/dev/null", devices[0]);
  std::filesystem::create_symlink("/dev/zero", devices[1]);
#endif
  for (const auto& device : devices) {
    SCOPED_TRACE(device.string());
    UniqueFile file;
    EXPECT_EQ(Open(device, kFileReadData, file), kErrorAccessDenied);
    EXPECT_FALSE(file.valid());
  }
}

TEST_F(FilesPortTest, BackslashesSeparateFoldersAsOnWindows) {
  std::filesystem::create_directories(folder.path() / "sub");
  test::WriteTestFile(folder.path(), "sub/a.ini", "x");
  const std::u16string path = test::WidePath(folder.path()) + u"\\sub\\a.ini";
  FileHandle handle = nullptr;
  ASSERT_EQ(files.CreateFileW(path.c_str(), kFileReadData, kShareAll, kOpenExisting, 0, handle), kErrorSuccess);
  EXPECT_EQ(files.CloseHandle(handle), kErrorSuccess);
}

TEST_F(FilesPortTest, SizeAndOneReadOfTheWholeFile) {
  const std::string content(70000, 'q');
  UniqueFile file;
  ASSERT_EQ(Open(test::WriteTestFile(folder.path(), "a.ini", content), kFileReadData, file), kErrorSuccess);
  std::uint64_t size = 0;
  ASSERT_EQ(files.GetFileSizeEx(file.get().handle, size), kErrorSuccess);
  EXPECT_EQ(size, content.size());

  std::string buffer(content.size() + 10, '\0');
  std::uint32_t read = 0;
  ASSERT_EQ(files.ReadFile(file.get().handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()), read),
            kErrorSuccess);
  EXPECT_EQ(read, content.size());  // short only at the end of the file
  EXPECT_EQ(buffer.substr(0, read), content);
  ASSERT_EQ(files.ReadFile(file.get().handle, buffer.data(), 10, read), kErrorSuccess);
  EXPECT_EQ(read, 0u);
}

// Locks belong to the handle: a second handle of the same process is another holder.
TEST_F(FilesPortTest, SharedLocksCoexistAndExcludeAnExclusiveOne) {
  const auto path = test::WriteTestFile(folder.path(), "a.ini", "[a]\n");
  UniqueFile reader, other_reader, writer;
  ASSERT_EQ(Open(path, kFileReadData, reader), kErrorSuccess);
  ASSERT_EQ(Open(path, kFileReadData, other_reader), kErrorSuccess);
  ASSERT_EQ(Open(path, kGenericRead | kGenericWrite, writer), kErrorSuccess);
  const auto try_lock = [this](const UniqueFile& file, std::uint32_t flags) {
    return files.LockFileEx(file.get().handle, flags | kLockfileFailImmediately, 0, kLockLength, 0);
  };

  ASSERT_EQ(try_lock(reader, 0), kErrorSuccess);
  EXPECT_EQ(try_lock(other_reader, 0), kErrorSuccess);
  EXPECT_EQ(try_lock(writer, kLockfileExclusiveLock), kErrorLockViolation);
  EXPECT_EQ(files.UnlockFileEx(reader.get().handle, 0, kLockLength, 0), kErrorSuccess);
  EXPECT_EQ(files.UnlockFileEx(other_reader.get().handle, 0, kLockLength, 0), kErrorSuccess);

  ASSERT_EQ(try_lock(writer, kLockfileExclusiveLock), kErrorSuccess);
  EXPECT_EQ(try_lock(reader, 0), kErrorLockViolation);
  // A range beyond the locked one is free.
  EXPECT_EQ(files.LockFileEx(reader.get().handle, kLockfileFailImmediately, 0x100000000ull, 1, 0), kErrorSuccess);
  EXPECT_EQ(files.UnlockFileEx(writer.get().handle, 0, kLockLength, 0), kErrorSuccess);
  EXPECT_EQ(try_lock(reader, 0), kErrorSuccess);
}

}  // namespace
}  // namespace vtx::platform
