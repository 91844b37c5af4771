// A machine a program has read already and offers to the default backends is the one they serve:
// the folder is not read again. A program of its own: the choice is made once per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/emulated/offered_machine.h"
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

TEST(DefaultBackends, ServeTheOfferedMachineWithoutReadingItsFolderAgain) {
  test::TempFolder machine;
  std::ofstream(machine.path() / "registry.reg")
      << "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\K]\n\"A\"=\"b\"\n";
  auto offered = std::make_unique<const emulated::EmulatedMachine>(machine.path());
  const RegistryPort* offered_registry = offered->backends().registry;
  // Malformed from now on: a second reading would throw.
  std::ofstream(machine.path() / "registry.reg", std::ios::trunc)
      << "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n@=\n";
  emulated::OfferDefaultMachine(std::move(offered));
  SetMachineSetting(machine.path());

  const Backends& selected = DefaultBackends();
  EXPECT_EQ(selected.registry, offered_registry);
  RegistryKey key = kNoRegistryKey;
  ASSERT_EQ(
      selected.registry->RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\K", 0, kKeyQueryValue | kRegistry32BitView, key),
      kErrorSuccess);
  selected.registry->RegCloseKey(key);
}

}  // namespace
}  // namespace vtx::platform
