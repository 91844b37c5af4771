#pragma once

#include <cstdint>
#include <optional>

#include "platform/modules_port.h"

namespace vtx::test {

// What the fake settings library's GetProperty does on its next calls.
struct FakeSettingsBehaviour {
  std::optional<std::int32_t> engine_language;  // written when present
  std::uint32_t status = 0;                     // answered either way
};

FakeSettingsBehaviour& FakeSettings();

// A modules port that plays the settings library: present (with FakeSettings' GetProperty) or
// missing. Every address lies in the module "C:\Product\gamification.dll", so the settings
// library is "C:\Product\vtxProperty.dll"; any other library is missing.
class FakeSettingsLibrary final : public platform::ModulesPort {
 public:
  bool present = true;
  int loads = 0;

  platform::Status GetModuleHandleExW(std::uint32_t, const void*, platform::ModuleHandle&) override;
  platform::Status GetModuleFileNameA(platform::ModuleHandle, char*, std::uint32_t, std::uint32_t&) override;
  platform::Status GetModuleFileNameW(platform::ModuleHandle module, char16_t* buffer, std::uint32_t size,
                                      std::uint32_t& length) override;
  platform::Status LoadLibraryW(const char16_t* file_name, platform::ModuleHandle& module) override;
  platform::Status GetProcAddress(platform::ModuleHandle module, const char* name, void*& address) override;
  platform::Status FreeLibrary(platform::ModuleHandle) override;
};

}  // namespace vtx::test
