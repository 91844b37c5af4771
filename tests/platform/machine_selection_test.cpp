// The default backends follow GAMIFICATION_MACHINE, read on first use. A program of its own: the
// choice is made once per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"
#include "temp_folder.h"

namespace vtx::platform {
namespace {

void SetMachineSetting(const std::filesystem::path& folder) {
#ifdef _WIN32
  ASSERT_EQ(::_wputenv_s(L"GAMIFICATION_MACHINE", folder.wstring().c_str()), 0);
#else
  ASSERT_EQ(::setenv(emulated::kMachineSetting, folder.c_str(), 1), 0);
#endif
}

TEST(DefaultBackends, AMalformedMachineIsRefusedUntilTheSettingNamesAGoodOne) {
  test::TempFolder bad;
  std::ofstream(bad.path() / "registry.reg") << "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n@=\n";
  SetMachineSetting(bad.path());
  try {
    DefaultBackends();
    ADD_FAILURE() << "the malformed machine was accepted";
  } catch (const emulated::MachineError& error) {
    EXPECT_EQ(error.file(), bad.path() / "registry.reg");
    EXPECT_EQ(error.line(), 3u);
  }

  test::TempFolder good;
  std::ofstream(good.path() / "registry.reg")
      << "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\K]\n\"A\"=\"b\"\n";
  SetMachineSetting(good.path());
  const Backends& selected = DefaultBackends();
  EXPECT_NE(selected.registry, RealBackends().registry);
  EXPECT_EQ(selected.modules, RealBackends().modules);
  EXPECT_EQ(Current().registry, selected.registry);
  RegistryKey key = kNoRegistryKey;
  ASSERT_EQ(
      selected.registry->RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\K", 0, kKeyQueryValue | kRegistry32BitView, key),
      kErrorSuccess);
  selected.registry->RegCloseKey(key);

  // Chosen once: later changes of the setting do not move the process to another machine.
  SetMachineSetting(bad.path());
  EXPECT_EQ(&DefaultBackends(), &selected);
}

}  // namespace
}  // namespace vtx::platform
