/*
 * Plays the settings library by answering the modules port itself. The handle calls place the
 * caller in one product folder, LoadLibraryW accepts the settings library's full path there, and
 * GetProcAddress hands out FakeGetProperty. That function reads FakeSettings() at call time, so a
 * test may change the answers after the library has been bound.
 */
#include "fake_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "translation/settings_library.h"

namespace vtx::test {
namespace {

std::uint32_t FakeGetProperty(const char16_t* name, std::int32_t* value) {
  EXPECT_EQ(std::u16string(name), u"vantorcfg://vantor5/Languages/Engine");
  EXPECT_EQ(*value, 1033) << "the locale id is 1033 before the call";
  if (FakeSettings().engine_language) *value = *FakeSettings().engine_language;
  return FakeSettings().status;
}

}  // namespace

FakeSettingsBehaviour& FakeSettings() {
  static FakeSettingsBehaviour behaviour;
  return behaviour;
}

namespace {

constexpr char16_t kModuleFile[] = u"C:\\Product\\gamification.dll";
constexpr char16_t kSettingsLibraryFile[] = u"C:\\Product\\vtxProperty.dll";
char module_handle = 0;

}  // namespace

platform::Status FakeSettingsLibrary::GetModuleHandleExW(std::uint32_t, const void*, platform::ModuleHandle& module) {
  module = &module_handle;
  return platform::kErrorSuccess;
}

platform::Status FakeSettingsLibrary::GetModuleFileNameW(platform::ModuleHandle module, char16_t* buffer,
                                                         std::uint32_t size, std::uint32_t& length) {
  const std::u16string name = kModuleFile;
  // The size must leave room for the terminating zero: the name has 27 units, so a buffer of 27 is
  // refused, while one of 28 is filled and 27 reported as the length.
  if (module != &module_handle || size <= name.size()) return platform::kErrorInvalidHandle;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  length = static_cast<std::uint32_t>(name.size());
  return platform::kErrorSuccess;
}

platform::Status FakeSettingsLibrary::GetModuleFileNameA(platform::ModuleHandle, char*, std::uint32_t, std::uint32_t&) {
  return platform::kErrorModNotFound;
}

platform::Status FakeSettingsLibrary::LoadLibraryW(const char16_t* file_name, platform::ModuleHandle& module) {
  if (!present || std::u16string(file_name) != kSettingsLibraryFile) return platform::kErrorModNotFound;
  ++loads;
  // The object's own address is the library's handle, distinct from &module_handle, so
  // GetProcAddress can refuse the handle of the calling module.
  module = this;
  return platform::kErrorSuccess;
}

platform::Status FakeSettingsLibrary::GetProcAddress(platform::ModuleHandle module, const char* name, void*& address) {
  if (module != this || std::string(name) != settings::kGetPropertySymbol) return platform::kErrorProcNotFound;
  address = reinterpret_cast<void*>(&FakeGetProperty);
  return platform::kErrorSuccess;
}

platform::Status FakeSettingsLibrary::FreeLibrary(platform::ModuleHandle) { return platform::kErrorSuccess; }

}  // namespace vtx::test
