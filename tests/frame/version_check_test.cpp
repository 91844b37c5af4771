#include "frame/version_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/type_name.h"
#include "platform/backends.h"

namespace vtx::probe {
// A stand-in interface for the messages' interface line.
class IProbe : public InterfaceBase {};
}  // namespace vtx::probe

namespace vtx::ifc {
namespace {

constexpr char kThisLibrary[] = "C:\\Product\\gamification.dll";
constexpr char kHostExecutable[] = "C:\\Product\\host.exe";
constexpr char kSibling[] = "C:\\Product\\event_manager_zorbel.dll";

// Addresses stand for modules: one for the sibling, one the system knows no module for; every
// other address (this library's own among them) is inside "this library".
const char sibling_address = 0;
const char nowhere_address = 0;
void* const this_library_handle = reinterpret_cast<void*>(0x1000);

// Modules as GetModuleHandleExW and GetModuleFileNameA see them, with names we choose.
class FakeModules final : public platform::ModulesPort {
 public:
  std::map<platform::ModuleHandle, std::string> names{
      {nullptr, kHostExecutable}, {this_library_handle, kThisLibrary}, {const_cast<char*>(&sibling_address), kSibling}};
  std::vector<std::uint32_t> sizes_asked;
  std::vector<const void*> addresses_asked;
  bool fail_names = false;

  platform::Status GetModuleHandleExW(std::uint32_t flags, const void* address,
                                      platform::ModuleHandle& module) override {
    EXPECT_EQ(flags, 6u);
    addresses_asked.push_back(address);
    if (address == &nowhere_address) return platform::kErrorModNotFound;
    module = address == &sibling_address ? const_cast<char*>(&sibling_address) : this_library_handle;
    return platform::kErrorSuccess;
  }
  platform::Status GetModuleFileNameA(platform::ModuleHandle module, char* buffer, std::uint32_t size,
                                      std::uint32_t& length) override {
    sizes_asked.push_back(size);
    if (fail_names) return platform::kErrorInvalidHandle;
    const std::string& name = names.at(module);
    if (name.size() >= size) {
      std::memcpy(buffer, name.data(), size - 1);
      buffer[size - 1] = '\0';
      length = size;
      return platform::kErrorInsufficientBuffer;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    length = static_cast<std::uint32_t>(name.size());
    return platform::kErrorSuccess;
  }
  platform::Status GetModuleFileNameW(platform::ModuleHandle, char16_t*, std::uint32_t, std::uint32_t&) override {
    return platform::kErrorInvalidHandle;
  }
  platform::Status LoadLibraryW(const char16_t*, platform::ModuleHandle&) override {
    return platform::kErrorModNotFound;
  }
  platform::Status GetProcAddress(platform::ModuleHandle, const char*, void*&) override {
    return platform::kErrorProcNotFound;
  }
  platform::Status FreeLibrary(platform::ModuleHandle) override { return platform::kErrorInvalidHandle; }
};

class Probe final : public probe::IProbe {
 public:
  explicit Probe(const void* address) : address_(address) {}
  std::int32_t GetBaseIfcVersion() const override { return 1; }
  const void* GetModuleAddress() const override { return address_; }

 private:
  const void* address_;
};

class SiblingModule final : public ModuleInterfaceBase {
 public:
  explicit SiblingModule(std::int32_t configuration) : configuration_(configuration) {}
  std::int32_t GetBaseIfcVersion() const override { return 1; }
  const void* GetModuleAddress() const override { return &sibling_address; }
  std::int32_t GetIfcVersion() const override { return 2; }
  std::int32_t GetBuildConfiguration() const override { return configuration_; }

 private:
  std::int32_t configuration_;
};

class VersionCheckTest : public ::testing::Test {
 protected:
  FakeModules modules;
  platform::ScopedBackends scope{platform::Backends{&modules, nullptr}};
};

TEST_F(VersionCheckTest, VersionMessageNamesBothLibrariesTheTypesAndTheVersions) {
  const Probe from_host(&nowhere_address);
  const std::string implementation = RttiTypeName(typeid(Probe));
  EXPECT_EQ(implementation.rfind("class ", 0), 0u) << implementation;

  EXPECT_EQ(VersionMessage(from_host, typeid(probe::IProbe), 2, 3),
            "Wrong interface version implemented.\n"
            "Module: C:\\Product\\gamification.dll\n"
            "Interface: class vtx::probe::IProbe\n"
            "Version: 2\n"
            "Module: C:\\Product\\host.exe\n"
            "Implementation: " +
                implementation +
                "\n"
                "Version: 3");

  const Probe from_sibling(&sibling_address);
  const std::string negative = VersionMessage(from_sibling, typeid(InterfaceBase), 1, -4);
  EXPECT_NE(
      negative.find("Interface: class vtx::InterfaceBase\nVersion: 1\nModule: C:\\Product\\event_manager_zorbel.dll\n"),
      std::string::npos)
      << negative;
  EXPECT_EQ(negative.substr(negative.size() - 12), "\nVersion: -4");
}

TEST_F(VersionCheckTest, NullModuleAddressIsReportedWithThisLibrarysName) {
  const Probe anonymous(nullptr);
  const std::string message = VersionMessage(anonymous, typeid(probe::IProbe), 1, 2);
  // Both module lines ask for the module of this library's own address, never for null.
  ASSERT_EQ(modules.addresses_asked.size(), 2u);
  EXPECT_NE(modules.addresses_asked[0], nullptr);
  EXPECT_EQ(modules.addresses_asked[1], modules.addresses_asked[0]);
  EXPECT_NE(message.find("Version: 1\nModule: C:\\Product\\gamification.dll\nImplementation: "), std::string::npos)
      << message;
}

TEST_F(VersionCheckTest, ChecksThrowOnlyOnAMismatch) {
  const Probe probe(&sibling_address);
  EXPECT_NO_THROW(CheckIfcVersion<probe::IProbe>(probe, 5, 5));
  try {
    CheckIfcVersion<probe::IProbe>(probe, 5, 4);
    ADD_FAILURE() << "no exception";
  } catch (const WrongIfcVersion& failure) {
    EXPECT_EQ(std::string(failure.what()), VersionMessage(probe, typeid(probe::IProbe), 5, 4));
  }
}

TEST_F(VersionCheckTest, DebugSiblingsAreRefusedWithTheMismatchMessage) {
  EXPECT_EQ(BuildConfigurationMessage(SiblingModule(1)),
            "Debug - Release Mismatch.\n"
            "Release module Module: C:\\Product\\gamification.dll\n"
            "\n"
            " uses Debug module Module: C:\\Product\\event_manager_zorbel.dll\n");
  struct Case {
    std::int32_t configuration;
    bool refused;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{-1, true}, Case{-2, false}}) {
    const SiblingModule sibling(c.configuration);
    if (c.refused) {
      EXPECT_THROW(CheckBuildConfiguration(sibling), WrongIfcVersion) << c.configuration;
    } else {
      EXPECT_NO_THROW(CheckBuildConfiguration(sibling)) << c.configuration;
    }
  }
}

TEST_F(VersionCheckTest, FileNameBufferDoublesUpTo131072Bytes) {
  struct Case {
    std::size_t name_length;
    std::size_t last_size_asked;
    bool found;
  };
  const Case cases[] = {
      {255, 256, true},                                 // fits the first buffer with its NUL
      {256, 512, true},                                 // fills it: doubled once
      {70000, 131072, true},   {131071, 131072, true},  // the largest name that fits
      {131072, 131072, false},                          // still too long for the last buffer: empty
  };
  for (const Case& c : cases) {
    modules.names[this_library_handle] = std::string(c.name_length, 'x');
    modules.sizes_asked.clear();
    const std::string name = ModuleFileName(nullptr);
    EXPECT_EQ(name.size(), c.found ? c.name_length : 0u) << c.name_length;
    ASSERT_FALSE(modules.sizes_asked.empty());
    EXPECT_EQ(modules.sizes_asked.front(), 256u);
    EXPECT_EQ(modules.sizes_asked.back(), c.last_size_asked) << c.name_length;
    for (std::size_t i = 1; i < modules.sizes_asked.size(); ++i)
      EXPECT_EQ(modules.sizes_asked[i], 2 * modules.sizes_asked[i - 1]);
  }
}

TEST_F(VersionCheckTest, AnUnreadableNameLeavesAnEmptyModuleLine) {
  modules.fail_names = true;
  EXPECT_EQ(ModuleLine(nullptr), "Module: \n");
}

}  // namespace
}  // namespace vtx::ifc
