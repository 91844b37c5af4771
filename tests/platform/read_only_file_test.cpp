// The one reader of outside files: one handle, its kind and size asked of that handle, reads
// bounded by the caller's limit. Natively and under Wine, with the same expectations where the
// kind of file exists on both systems.

#include "platform/read_only_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "temp_folder.h"
#include "test_files.h"

namespace vtx::platform {
namespace {

namespace fs = std::filesystem;
using Failure = ReadOnlyFile::Failure;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ReadOnlyFile, ReadsARegularFileUpToItsLimit) {
  struct Case {
    const char* content;
    std::uint64_t limit;
    Failure failure;
    const char* reason;
  };
  const Case cases[] = {
      {"abc", 3, Failure::kNone, ""},
      {"abc", 1000, Failure::kNone, ""},
      {"", 0, Failure::kNone, ""},
      {"abc", 2, Failure::kTooLarge, "it is 3 bytes, more than 2"},
  };
  test::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content) + " within " + std::to_string(c.limit));
    ReadOnlyFile file(test::WriteTestFile(folder.path(), "a.bin", c.content), ReadOnlyFile::Accept::kRegularFile);
    ASSERT_TRUE(file.is_open()) << file.reason();
    ASSERT_TRUE(file.size().has_value());
    EXPECT_EQ(*file.size(), std::string(c.content).size());
    const auto bytes = file.ReadAll(c.limit);
    EXPECT_EQ(file.failure(), c.failure);
    EXPECT_EQ(file.reason(), c.reason);
    if (c.failure == Failure::kNone) {
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(Text(*bytes), c.content);
    } else {
      EXPECT_FALSE(bytes.has_value());
    }
  }
}

// Refused at the open, without waiting for a FIFO's writer and without reading a device.
TEST(ReadOnlyFile, RefusesWhatIsNoRegularFileByWhatWasOpened) {
  enum class Kind { kMissing, kFolder, kFifo, kLink };
  struct Case {
    const char* name;
    Kind kind;
    const char* target;
    Failure failure;
    const char* reason;
  };
  const Case cases[] = {
      {"missing.txt", Kind::kMissing, "", Failure::kMissing, nullptr},
      {"folder", Kind::kFolder, "", Failure::kNotAccepted, "it is a folder, not a regular file"},
#ifdef _WIN32
      {"NUL", Kind::kLink, "", Failure::kNotAccepted, "it is a character device, not a regular file"},
#else
      {"fifo", Kind::kFifo, "", Failure::kNotAccepted, "it is a FIFO, not a regular file"},
      {"null", Kind::kLink, "/dev/null", Failure::kNotAccepted, "it is a character device, not a regular file"},
      {"zero", Kind::kLink, "/dev/zero", Failure::kNotAccepted, "it is a character device, not a regular file"},
#endif
  };
  test::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = folder.path() / c.name;
    switch (c.kind) {
      case Kind::kMissing: break;
      case Kind::kFolder: fs::create_directory(path); break;
#ifdef _WIN32
      case Kind::kLink: path = c.name; break;  // the device itself
      case Kind::kFifo: FAIL(); break;
#else
      case Kind::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
      case Kind::kLink: fs::create_symlink(c.target, path); break;
#endif
    }
    for (const auto accept : {ReadOnlyFile::Accept::kRegularFile, ReadOnlyFile::Accept::kStream}) {
      // A stream takes a FIFO or a device; only the folder and the missing file stay refused.
      if (accept == ReadOnlyFile::Accept::kStream && c.kind != Kind::kMissing && c.kind != Kind::kFolder) continue;
      ReadOnlyFile file(path, accept);
      EXPECT_FALSE(file.is_open());
      EXPECT_EQ(file.failure(), c.failure);
      if (c.reason != nullptr) {
        EXPECT_EQ(file.reason(), c.reason);
      }
      EXPECT_FALSE(file.reason().empty());
      EXPECT_FALSE(file.ReadAll(100).has_value());
    }
  }
}

// What the file says of its size at the open does not bound the read; the limit does.
TEST(ReadOnlyFile, AFileThatGrowsAfterTheOpenIsReadNoFurtherThanTheLimit) {
  test::TempFolder folder;
  const fs::path path = test::WriteTestFile(folder.path(), "growing.txt", "0123456789");
  ReadOnlyFile within(path, ReadOnlyFile::Accept::kRegularFile);
  ReadOnlyFile beyond(path, ReadOnlyFile::Accept::kRegularFile);
  ASSERT_TRUE(within.is_open() && beyond.is_open());
  {
    std::ofstream more(path, std::ios::binary | std::ios::app);
    more << std::string(90, 'x');
  }
  EXPECT_EQ(*within.size(), 10u);
  const auto all = within.ReadAll(1000);
  ASSERT_TRUE(all.has_value()) << within.reason();
  EXPECT_EQ(Text(*all), "0123456789" + std::string(90, 'x'));
  EXPECT_FALSE(beyond.ReadAll(50).has_value());
  EXPECT_EQ(beyond.failure(), Failure::kTooLarge);
  EXPECT_EQ(beyond.reason(), "it holds more than 50 bytes");
}

#ifndef _WIN32
// The path swapped for an endless device after the open: the read still takes the file that was
// opened, and nothing of the device.
TEST(ReadOnlyFile, ThePathSwappedAfterTheOpenChangesNothingRead) {
  test::TempFolder folder;
  const fs::path path = test::WriteTestFile(folder.path(), "setup.ini", "[Common]\n");
  ReadOnlyFile file(path, ReadOnlyFile::Accept::kRegularFile);
  ASSERT_TRUE(file.is_open());
  fs::create_symlink("/dev/zero", folder.path() / "swap");
  fs::rename(folder.path() / "swap", path);
  const auto bytes = file.ReadAll(1 << 20);
  ASSERT_TRUE(bytes.has_value()) << file.reason();
  EXPECT_EQ(Text(*bytes), "[Common]\n");
}

// A device read as a stream ends at the limit: a read bounded in memory, not by the device.
TEST(ReadOnlyFile, AnEndlessStreamStopsAtTheLimit) {
  ReadOnlyFile file("/dev/zero", ReadOnlyFile::Accept::kStream);
  ASSERT_TRUE(file.is_open()) << file.reason();
  EXPECT_FALSE(file.size().has_value());
  EXPECT_FALSE(file.ReadAll(100000).has_value());
  EXPECT_EQ(file.failure(), Failure::kTooLarge);
  EXPECT_EQ(file.reason(), "it holds more than 100000 bytes");
}

// A file whose reads fail (the kernel refuses to read a process's memory at address 0) says why.
TEST(ReadOnlyFile, AFailingReadSaysWhy) {
  test::TempFolder folder;
  fs::create_symlink("/proc/self/mem", folder.path() / "system.txt");
  ReadOnlyFile file(folder.path() / "system.txt", ReadOnlyFile::Accept::kRegularFile);
  ASSERT_TRUE(file.is_open()) << file.reason();
  EXPECT_FALSE(file.ReadAll(1 << 20).has_value());
  EXPECT_EQ(file.failure(), Failure::kSystem);
  EXPECT_EQ(file.reason(), "Input/output error");
}
#endif

}  // namespace
}  // namespace vtx::platform
