#include "platform/emulated/emulated_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine_builder.h"
#include "platform/emulated/machine_environment.h"
#include "platform/emulated/machine_settings.h"
#include "temp_folder.h"
#include "test_files.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/utf_strings.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vtx::platform::emulated {
namespace {

namespace fs = std::filesystem;
using portable::ToUtf16;

// Paths as the host compares them: a Windows host ignores case, so a mapped path keeps the case it
// was asked in where the entry exists.
std::u16string HostForm(const fs::path& path) {
#ifdef _WIN32
  return portable::FoldedName(path.u16string());
#else
  return path.u16string();
#endif
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// How a machine file reached through a link is refused, after its path.
constexpr char kThroughLink[] =
    "cannot be read: it is reached through a symbolic link, and no link inside its folder is followed";

// "\\k" `levels` times: a key path deeper than Windows allows when long enough.
std::string DeepPath(std::size_t levels) {
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) path += "\\k";
  return path;
}

TEST(EmulatedMachine, RefusesMalformedFilesNamingFileAndLine) {
  struct Case {
    const char* file;
    std::string content;
    std::size_t line;
  };
  const Case cases[] = {
      {"registry.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:xyz\n", 4},
      {"registry.reg", "just text\n", 1},
      {"registry.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE" + DeepPath(300000) + "]\n", 3},
      {"environment.txt", "A=1\n\n; fine\nB\n", 4},
      {"environment.txt", "=value\n", 1},
      {"settings.txt", "# the store\nvantorcfg://vantor5/Languages/Engine 1036\n", 2},
      {"settings.txt", "vantorcfg://vantor5/Languages/Engine=1036\n \t= 5\n", 2},
      {"system.txt", "WindowsVersion=6.1\nAdministrator\n", 2},
      // A name the file does not know, as a misspelt one: refused, not passed over.
      {"system.txt", "WindowsVersion=6.1\nWindowsVerison=5.1\n", 2},
      {"identity-driver/service.txt", "Service=installed\n; the driver\nServise=missing\n", 3},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    fs::create_directories((folder.path() / c.file).parent_path());
    Write(folder.path() / c.file, c.content);
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(error.file(), folder.path() / c.file);
      EXPECT_EQ(error.line(), c.line) << error.what();
      const std::string expected =
          (folder.path() / fs::path(c.file).make_preferred()).string() + ":" + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
  }
}

// The settings library reads its store as UTF-8 alone, so a store in UTF-16 is refused when the
// machine loads rather than read as one without settings.
TEST(EmulatedMachine, RefusesASettingsStoreInUtf16) {
  for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
    test::TempFolder folder;
    std::string utf16 = mark;
    for (const char c : std::string("vantorcfg://vantor5/Languages/Engine=1036\r\n"))
      utf16 += mark[0] == '\xFF' ? std::string{c, '\0'} : std::string{'\0', c};
    Write(folder.path() / "settings.txt", utf16);
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "a UTF-16 settings.txt was accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(error.file(), folder.path() / "settings.txt");
      EXPECT_EQ(error.reason(),
                "is UTF-16 text, which the settings library cannot read; write the settings store in UTF-8");
    }
  }
}

// A machine file that is no regular file is refused by what the opened file is, without waiting
// for a FIFO's writer; one larger than any machine file is refused with the reason. A device or
// a file whose reads fail can only be put into a folder by a link, and no link is followed: the
// link is refused, whatever it points at.
TEST(EmulatedMachine, RefusesMachineFilesThatAreNoRegularFiles) {
  enum class Kind { kFolder, kFifo, kLink, kHuge };
  struct Case {
    const char* file;
    Kind kind;
    const char* reason;
  };
  const Case cases[] = {
      {"registry.reg", Kind::kFolder, "cannot be read: it is a folder, not a regular file"},
      {"system.txt", Kind::kFolder, "cannot be read: it is a folder, not a regular file"},
      {"environment.txt", Kind::kHuge,
       "is larger than a machine file may be (64 MiB): it is 67108865 bytes, more than 67108864"},
#ifndef _WIN32
      {"system.txt", Kind::kLink, "/proc/self/mem"},
      {"registry.reg", Kind::kFifo, "cannot be read: it is a FIFO, not a regular file"},
      {"environment.txt", Kind::kFifo, "cannot be read: it is a FIFO, not a regular file"},
      {"firmware/smbios.bin", Kind::kLink, "/dev/null"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempFolder folder;
    const fs::path file = folder.path() / c.file;
    fs::create_directories(file.parent_path());
    switch (c.kind) {
      case Kind::kFolder: fs::create_directory(file); break;
      case Kind::kHuge:
        // Sparse: the size is what counts, and it is refused before anything is read.
        test::WriteTestFile(folder.path(), c.file, "");
        fs::resize_file(file, (64u << 20) + 1);
        break;
#ifndef _WIN32
      case Kind::kLink: fs::create_symlink(c.reason, file); break;
      case Kind::kFifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
#endif
      default: FAIL();
    }
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(error.file(), file);
      EXPECT_EQ(error.line(), 0u);
      EXPECT_EQ(error.what(),
                file.string() + ": " + (c.kind == Kind::kLink ? std::string(kThroughLink) : std::string(c.reason)));
    }
  }
}

// The dword `name` of HKEY_CURRENT_USER\A on the machine, or -1 when it cannot be read.
long long CurrentUserDword(const EmulatedMachine& machine, const char16_t* name) {
  RegistryPort& registry = *machine.backends().registry;
  RegistryKey key{};
  if (registry.RegOpenKeyExW(kHkeyCurrentUser, u"A", 0, kKeyQueryValue, key) != kErrorSuccess) return -1;
  std::uint32_t type = 0;
  std::uint8_t data[4] = {};
  std::uint32_t size = sizeof data;
  const Status status = registry.RegQueryValueExW(key, name, &type, data, &size);
  registry.RegCloseKey(key);
  if (status != kErrorSuccess || type != kRegDword || size != 4) return -1;
  return data[0] | data[1] << 8 | data[2] << 16 | static_cast<long long>(data[3]) << 24;
}

// Every key=value file of the machine reads its lines by one rule: blanks around name and value
// are dropped, names ignore ASCII case, only a line starting with ';' or '#' is a comment (a ';'
// after a value is part of it), and the later of two lines for a name counts.
TEST(EmulatedMachine, ItsKeyValueFilesReadTheirLinesAlike) {
  const std::string lines =
      "; a comment\r\n"
      "# another\r\n"
      "  SystemDirectory \t=  C:\\Old  \r\n"
      "\r\n"
      "systemdirectory=C:\\Windows\\system32 ; kept\r\n";
  test::TempFolder folder;
  Write(folder.path() / "environment.txt", lines);
  Write(folder.path() / "system.txt", lines);
  MachineEnvironment environment;
  const std::vector<std::uint8_t> bytes(lines.begin(), lines.end());
  ASSERT_FALSE(environment.Parse(bytes));
  EXPECT_EQ(environment.Find(u"SYSTEMDIRECTORY"), std::optional<std::u16string>(u"C:\\Windows\\system32 ; kept"));
  MachineFileReader files(folder.path());
  const MachineSettings settings = MachineSettings::Load(files, folder.path() / "system.txt", {"SystemDirectory"});
  EXPECT_EQ(settings.Text("SYSTEMDIRECTORY"), std::optional<std::string>("C:\\Windows\\system32 ; kept"));

  MachineEnvironment blanks;
  const std::string padded = "ProgramData =  C:\\ProgramData \n";
  ASSERT_FALSE(blanks.Parse(std::vector<std::uint8_t>(padded.begin(), padded.end())));
  EXPECT_EQ(blanks.Find(u"programdata"), std::optional<std::u16string>(u"C:\\ProgramData"));
}

// A folder registry/ of exports, as a support engineer exports key by key, read in the order of
// the files' names: of two files that set one value the later name wins. A file that is no
// export, or registry.reg beside the folder, is refused, naming it.
TEST(EmulatedMachine, ReadsAFolderOfRegistryExportsInTheOrderOfTheirNames) {
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  {
    test::TempFolder folder;
    fs::create_directory(folder.path() / "registry");
    Write(folder.path() / "registry" / "2-later.reg", header + "[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:2\r\n");
    Write(folder.path() / "registry" / "1-first.REG",
          header + "[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:1\r\n\"W\"=dword:7\r\n");
    EmulatedMachine machine(folder.path());
    EXPECT_EQ(CurrentUserDword(machine, u"V"), 2);
    EXPECT_EQ(CurrentUserDword(machine, u"W"), 7);
  }
  struct Case {
    const char* name;
    const char* stray;    // a file written besides 1.reg, relative to the machine
    const char* blamed;   // relative to the machine; empty: the machine folder
    const char* message;  // after the path
  };
  const Case cases[] = {
      {"a file that is no export", "registry/notes.txt", "registry/notes.txt",
       ": is no registry export: the registry folder holds only .reg files"},
      {"registry.reg beside the folder", "registry.reg", "",
       ": holds both registry.reg and registry/: keep the registry's exports in one place"},
      {"a malformed export", "registry/2.reg", "registry/2.reg", ":2: a value line before the first key line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    fs::create_directory(folder.path() / "registry");
    Write(folder.path() / "registry" / "1.reg", header + "[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:1\r\n");
    Write(folder.path() / c.stray, "Windows Registry Editor Version 5.00\r\n\"V\"=dword:1\r\n");
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "accepted";
    } catch (const MachineError& error) {
      const fs::path blamed = c.blamed[0] == '\0' ? folder.path() : folder.path() / fs::path(c.blamed).make_preferred();
      EXPECT_EQ(error.what(), blamed.string() + c.message);
    }
  }
}

// A program of the machine is started with its host path as the command line's first item,
// which cannot hold a double quote; such a folder is refused, whether it exists or not.
TEST(EmulatedMachine, AFolderWhosePathHoldsAQuoteIsRefused) {
  test::TempFolder top;
  for (const char* name : {"q\"m", "q\"m\""}) {
    const fs::path folder = top.path() / name;
    std::error_code error;
    fs::create_directories(folder / "drives" / "c", error);  // Windows cannot make one: refused all the same
    try {
      EmulatedMachine machine(folder);
      ADD_FAILURE() << "accepted " << folder;
    } catch (const MachineError& failure) {
      EXPECT_EQ(std::string(failure.what()),
                folder.string() +
                    ": holds a double quote, which no Windows path can hold: the machine's programs could not be "
                    "started from it");
    }
  }
}

TEST(EmulatedMachine, AMissingFolderIsRefusedAndAnEmptyOneIsAnEmptyMachine) {
  test::TempFolder folder;
  EXPECT_THROW(EmulatedMachine(folder.path() / "nothing"), MachineError);
  EmulatedMachine empty(folder.path());
  RegistryKey key = kNoRegistryKey;
  EXPECT_EQ(empty.backends().registry->RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE", 0, kKeyQueryValue, key),
            kErrorFileNotFound);
  // What the machine does not emulate is the host's.
  EXPECT_EQ(empty.backends().modules, RealBackends().modules);
  EXPECT_EQ(empty.backends().system_info, RealBackends().system_info);
}

#ifndef _WIN32
// A Linux name is bytes, which need not be UTF-8; no Windows path can name such a file. A machine
// whose folder or drives hold one is refused when it is read, naming the path with the stray
// byte shown; a name that turns up later is one the drives do not find, and a port answers an
// error for a path through it, never an exception.
TEST(EmulatedMachine, APathThatIsNoTextIsAnErrorOfTheMachine) {
  test::TempFolder top;
  const fs::path odd_folder = top.path() / "m\xFF";
  fs::create_directories(odd_folder / "drives" / "c");
  try {
    EmulatedMachine machine(odd_folder);
    ADD_FAILURE() << "a folder whose path is no text was accepted";
  } catch (const MachineError& error) {
    EXPECT_EQ(std::string(error.what()),
              top.path().string() + "/m<byte 0xFF>: is not UTF-8 text, which no Windows path of the machine can name");
  }

  const fs::path machine = top.path() / "m";
  fs::create_directories(machine / "drives" / "c" / "Program Files");
  Write(machine / "drives" / "c" / "Program Files" / "a\xC3(b", "x");
  try {
    EmulatedMachine refused(machine);
    ADD_FAILURE() << "a file name that is no text was accepted";
  } catch (const MachineError& error) {
    EXPECT_EQ(std::string(error.what()),
              (machine / "drives" / "c" / "Program Files").string() +
                  "/a<byte 0xC3>(b: is not UTF-8 text, which no Windows path of the machine can name");
  }

  fs::remove(machine / "drives" / "c" / "Program Files" / "a\xC3(b");
  EmulatedMachine loaded(machine);
  Write(machine / "drives" / "c" / "Program Files" / "\xFF", "x");
  const struct {
    const char16_t* path;
    Status status;
  } cases[] = {
      {u"C:\\Program Files\\x", kErrorSuccess},  // the search for "x" passes the odd name by
      {u"C:\\PROGRAM FILES\\y\\z", kErrorSuccess},
      {u"C:\\Program Files\\\xDC00", kErrorInvalidName},  // a lone surrogate has no host form
  };
  for (const auto& c : cases) {
    std::u16string host = u"untouched";
    EXPECT_EQ(loaded.drives().MapPath(c.path, host), c.status) << portable::ToUtf8(c.path);
    if (c.status != kErrorSuccess) {
      EXPECT_EQ(host, u"untouched");
    }
  }
  // A drives folder under a path that is no text (a machine read before it was renamed).
  const MachineDrives odd_drives(odd_folder);
  std::u16string host = u"untouched";
  EXPECT_EQ(odd_drives.MapPath(u"C:\\x", host), kErrorInvalidName);
  EXPECT_EQ(host, u"untouched");
}
#endif

#ifndef _WIN32
// Nothing of a machine is read through a link inside its folder, wherever the link points: not
// a machine file (a valid export outside, or one inside beside it), not a folder of the machine
// (drives -> / is neither walked nor mapped), and not a file the module opens through the
// drives. The folder named itself may be a link.
TEST(EmulatedMachine, NoLinkInsideTheFolderIsFollowed) {
  test::TempFolder outside;
  const std::string secret_export =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"Secret\"=dword:0000002a\n";
  Write(outside.path() / "secret.reg", secret_export);
  fs::create_directories(outside.path() / "folder");
  Write(outside.path() / "folder" / "smbios.bin", "secret");
  Write(outside.path() / "folder" / "identify.bin", std::string(512, 'x'));

  struct Case {
    const char* link;     // made in the machine folder
    fs::path target;      // empty: the file of the same name inside the folder, made beside it
    const char* refused;  // the path the error names, below the folder
    const char* reason;
  };
  const Case cases[] = {
      {"registry.reg", outside.path() / "secret.reg", "registry.reg", kThroughLink},
      {"registry.reg", "inside.reg", "registry.reg", kThroughLink},
      {"registry/a.reg", outside.path() / "secret.reg", "registry/a.reg", kThroughLink},
      {"disks/0", outside.path() / "folder", "disks/0/identify.bin", kThroughLink},
      {"firmware", outside.path() / "folder", "firmware",
       "is a symbolic link, and no link inside a machine folder is followed"},
      {"drives", "/", "drives", "is a symbolic link, and no link inside a machine folder is followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    test::TempFolder folder;
    Write(folder.path() / "inside.reg", secret_export);
    fs::create_directories((folder.path() / c.link).parent_path());
    fs::create_symlink(c.target, folder.path() / c.link);
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(error.what(), (folder.path() / c.refused).string() + ": " + c.reason);
    }
  }

  // Links below the drives are refused when the module opens or looks at them, as files that may
  // not be opened: the machine loads, and what is beside the links is read as before.
  test::MachineBuilder builder;
  builder.File("C:\\P\\setup\\setup.ini", "[Common]\n").Folder("C:\\P\\data");
  const fs::path c = builder.folder() / "drives" / "c";
  fs::create_symlink(outside.path() / "secret.reg", c / "P" / "setup" / "Stats.ini");
  fs::create_symlink(outside.path() / "folder", c / "P" / "linked");
  fs::create_symlink(outside.path(), builder.folder() / "drives" / "d");
  fs::create_symlink("/", builder.folder() / "drives" / "e");
  const auto machine = builder.Load();
  FilesPort& files = *machine->backends().files;
  ShellPort& shell = *machine->backends().shell;
  const struct {
    const char16_t* path;
    Status status;
  } opens[] = {
      {u"C:\\P\\setup\\setup.ini", kErrorSuccess},      {u"C:\\P\\setup\\Stats.ini", kErrorAccessDenied},
      {u"c:\\p\\SETUP\\stats.INI", kErrorAccessDenied}, {u"C:\\P\\linked\\smbios.bin", kErrorAccessDenied},
      {u"D:\\secret.reg", kErrorAccessDenied},          {u"E:\\etc\\passwd", kErrorAccessDenied},
  };
  for (const auto& open : opens) {
    SCOPED_TRACE(portable::ToUtf8(open.path));
    FileHandle file = nullptr;
    EXPECT_EQ(files.CreateFileW(open.path, kGenericRead, kFileShareRead, kOpenExisting, 0, file), open.status);
    if (file != nullptr) files.CloseHandle(file);
    std::uint32_t attributes = 0;
    EXPECT_EQ(shell.GetFileAttributesW(open.path, attributes), open.status);
  }

  // Opening below the folder holds even when the path was mapped before the link was made.
  std::u16string host;
  ASSERT_EQ(machine->drives().MapPath(u"C:\\P\\data\\x.ini", host), kErrorSuccess);
  fs::remove(c / "P" / "data");
  fs::create_symlink(outside.path(), c / "P" / "data");
  Write(outside.path() / "x.ini", "secret");
  FileHandle file = nullptr;
  const std::u16string root = builder.folder().u16string();
  EXPECT_EQ(machine->backends().files->CreateFileBeneath(root.c_str(), host.c_str(), kGenericRead, kFileShareRead,
                                                         kOpenExisting, 0, file),
            kErrorAccessDenied);
  EXPECT_EQ(file, nullptr);

  // The folder named may itself be a link.
  test::TempFolder links;
  fs::create_symlink(builder.folder(), links.path() / "machine");
  EmulatedMachine through_link(links.path() / "machine");
  file = nullptr;
  EXPECT_EQ(through_link.backends().files->CreateFileW(u"C:\\P\\setup\\setup.ini", kGenericRead, kFileShareRead,
                                                       kOpenExisting, 0, file),
            kErrorSuccess);
  if (file != nullptr) through_link.backends().files->CloseHandle(file);
}

// All the files a machine is loaded from hold no more than 256 MiB together, beside the 64 MiB
// of each: the file that would pass the total is refused, saying how much came before it.
TEST(EmulatedMachine, AllItsFilesTogetherHaveABound) {
  test::TempFolder folder;
  fs::create_directories(folder.path() / "devices" / "d");
  for (const char* name : {"1.bin", "2.bin", "3.bin", "4.bin", "5.bin"}) {
    // Sparse: 60 MiB each that cost no disk.
    Write(folder.path() / "devices" / "d" / name, "");
    fs::resize_file(folder.path() / "devices" / "d" / name, 60u << 20);
  }
  try {
    EmulatedMachine machine(folder.path());
    ADD_FAILURE() << "accepted";
  } catch (const MachineError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("/devices/d/"), std::string::npos) << what;
    EXPECT_NE(what.find(": takes the machine past what all its files may hold together (256 MiB): 251658240 bytes "
                        "were read before it, and it is 62914560 bytes, more than 16777216"),
              std::string::npos)
        << what;
  }
  fs::remove(folder.path() / "devices" / "d" / "5.bin");
  EXPECT_NO_THROW(EmulatedMachine machine(folder.path()));
}

// The look at the names below the drives ends: a tree deeper than Windows paths go is refused.
TEST(EmulatedMachine, TheLookBelowTheDrivesIsBounded) {
  test::TempFolder folder;
  fs::path deep = folder.path() / "drives" / "c";
  for (int level = 0; level < 257; ++level) deep /= "d";
  fs::create_directories(deep);
  try {
    EmulatedMachine machine(folder.path());
    ADD_FAILURE() << "accepted";
  } catch (const MachineError& error) {
    EXPECT_NE(std::string(error.what()).find(": lies more than 256 folders deep below the drives"), std::string::npos)
        << error.what();
  }
}
#endif

TEST(MachineDrives, MapsMachinePathsIntoTheDrivesFolderOnly) {
  test::MachineBuilder builder;
  builder.File("C:\\Program Files\\Vantor\\Setup.ini", "x").Folder("D:\\Data");
  const auto machine = builder.Load();
  const MachineDrives& drives = machine->drives();
  const fs::path c = builder.folder() / "drives" / "c";

  struct Case {
    const char16_t* path;
    Status status;
    fs::path host;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Vantor\\Setup.ini", kErrorSuccess, c / "Program Files" / "Vantor" / "Setup.ini"},
      {u"c:/PROGRAM FILES/vantor/setup.INI", kErrorSuccess, c / "Program Files" / "Vantor" / "Setup.ini"},
      {u"\\\\?\\C:\\Program Files", kErrorSuccess, c / "Program Files"},
      {u"C:\\Program Files\\.\\Vantor\\..\\New\\x.txt", kErrorSuccess, c / "Program Files" / "New" / "x.txt"},
      {u"C:\\..\\..\\..\\etc\\passwd", kErrorSuccess, c / "etc" / "passwd"},  // stops at the drive's root
      {u"C:", kErrorSuccess, c},
      {u"d:\\data", kErrorSuccess, builder.folder() / "drives" / "d" / "Data"},
      {u"E:\\x", kErrorPathNotFound, {}},
      {u"relative\\x", kErrorPathNotFound, {}},
      {u"\\\\server\\share\\x", kErrorPathNotFound, {}},
      {u"\\\\.\\PhysicalDrive0", kErrorPathNotFound, {}},
      {u"C:\\a\\D:\\b", kErrorInvalidName, {}},  // would leave the machine on a Windows host
      {u"C:\\a\\b?", kErrorInvalidName, {}},
  };
  for (const Case& c_ : cases) {
    std::u16string host = u"untouched";
    EXPECT_EQ(drives.MapPath(c_.path, host), c_.status) << portable::ToUtf8(c_.path);
    if (c_.status == kErrorSuccess) {
      EXPECT_EQ(HostForm(host), HostForm(c_.host)) << portable::ToUtf8(c_.path);
    } else {
      EXPECT_EQ(host, u"untouched");
    }
  }
}

TEST(EmulatedShell, AnswersFromTheMachinesEnvironmentAndDrives) {
  test::MachineBuilder builder;
  builder.Environment("ProgramData", "C:\\ProgramData")
      .Environment("SystemRoot", "C:\\Windows")
      .File("C:\\ProgramData\\Marker.txt", "")
      .Folder("C:\\ProgramData\\Folder");
  const auto machine = builder.Load();
  ShellPort& shell = *machine->backends().shell;

  char16_t folder[kMaxPath] = {};
  EXPECT_EQ(shell.SHGetFolderPathW(kCsidlCommonAppData, kShgfpTypeCurrent, folder), kSOk);
  EXPECT_EQ(std::u16string(folder), u"C:\\ProgramData");
  EXPECT_LT(shell.SHGetFolderPathW(0x26, kShgfpTypeCurrent, folder), 0);

  char16_t expanded[64] = {};
  std::uint32_t length = 0;
  EXPECT_EQ(shell.ExpandEnvironmentStringsW(u"%systemroot%\\x %Nope% %", expanded, 64, length), kErrorSuccess);
  EXPECT_EQ(std::u16string(expanded), u"C:\\Windows\\x %Nope% %");
  EXPECT_EQ(length, 22u);
  // Too small a buffer: the size needed, nothing written.
  char16_t small[4] = {u'z', 0, 0, 0};
  EXPECT_EQ(shell.ExpandEnvironmentStringsW(u"%SystemRoot%", small, 4, length), kErrorSuccess);
  EXPECT_EQ(length, 11u);
  EXPECT_EQ(small[0], u'z');

  std::uint32_t attributes = 0;
  EXPECT_EQ(shell.GetFileAttributesW(u"C:\\ProgramData\\marker.txt", attributes), kErrorSuccess);
  EXPECT_EQ(attributes & kFileAttributeDirectory, 0u);
  EXPECT_EQ(shell.GetFileAttributesW(u"C:\\ProgramData\\Folder", attributes), kErrorSuccess);
  EXPECT_NE(attributes & kFileAttributeDirectory, 0u);
  attributes = 7;
  EXPECT_NE(shell.GetFileAttributesW(u"C:\\ProgramData\\None.txt", attributes), kErrorSuccess);
  EXPECT_EQ(shell.GetFileAttributesW(u"Q:\\x", attributes), kErrorPathNotFound);
  EXPECT_EQ(attributes, 7u);
}

TEST(EmulatedShell, TheCommonAppDataFolderNeedsAProgramDataVariable) {
  test::MachineBuilder builder;
  builder.Environment("ProgramData", "");
  const auto machine = builder.Load();
  char16_t folder[kMaxPath] = {};
  EXPECT_LT(machine->backends().shell->SHGetFolderPathW(kCsidlCommonAppData, kShgfpTypeCurrent, folder), 0);
}

}  // namespace
}  // namespace vtx::platform::emulated
