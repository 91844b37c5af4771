/*
 * Plays the settings library for code that loads it through the modules port. LoadLibraryW hands
 * out a handle, GetProcAddress accepts that handle and answers FakeGetProperty, and that function
 * acts on the process-wide FakeSettings, which tests change between calls.
 */
#include "fake_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "translation/settings_library.h"

namespace vtx::test {
namespace {

std::uint32_t FakeGetProperty(const char16_t* name, std::int32_t* value) {
  EXPECT_EQ(std::u16string(name), u"vantorcfg://vantor5/Languages/Engine");
  EXPECT_EQ(*value, 1033) << "the locale id is 1033 before the call";
  // Without a language the caller's 1033 stays in place, and the status is answered in both cases.
  if (FakeSettings().engine_language) *value = *FakeSettings().engine_language;
  return FakeSettings().status;
}

}  // namespace

FakeSettingsBehaviour& FakeSettings() {
  static FakeSettingsBehaviour behaviour;
  return behaviour;
}

platform::Status FakeSettingsLibrary::GetModuleHandleExW(std::uint32_t, const void*, platform::ModuleHandle&) {
  return platform::kErrorModNotFound;
}

platform::Status FakeSettingsLibrary::GetModuleFileNameA(platform::ModuleHandle, char*, std::uint32_t, std::uint32_t&) {
  return platform::kErrorModNotFound;
}

platform::Status FakeSettingsLibrary::LoadLibraryW(const char16_t* file_name, platform::ModuleHandle& module) {
  if (!present || std::u16string(file_name) != settings::kLibraryName) return platform::kErrorModNotFound;
  ++loads;
  // The object's own address serves as the handle, so GetProcAddress can tell it from others.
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
