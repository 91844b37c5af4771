#include "platform/backends.h"

#include <gtest/gtest.h>

namespace vtx::platform {
namespace {

class NullModules final : public ModulesPort {
 public:
  Status GetModuleHandleExW(std::uint32_t, const void*, ModuleHandle&) override { return kErrorModNotFound; }
  Status GetModuleFileNameA(ModuleHandle, char*, std::uint32_t, std::uint32_t&) override { return kErrorModNotFound; }
  Status GetModuleFileNameW(ModuleHandle, char16_t*, std::uint32_t, std::uint32_t&) override {
    return kErrorModNotFound;
  }
  Status LoadLibraryW(const char16_t*, ModuleHandle&) override { return kErrorModNotFound; }
  Status GetProcAddress(ModuleHandle, const char*, void*&) override { return kErrorProcNotFound; }
  Status FreeLibrary(ModuleHandle) override { return kErrorInvalidHandle; }
};

TEST(ScopedBackends, ReplacesOnlyTheGivenPortsAndRestoresInReverseOrder) {
  const Backends& real = RealBackends();
  ASSERT_NE(real.modules, nullptr);
  ASSERT_NE(real.sync, nullptr);
  EXPECT_EQ(Current().modules, real.modules);

  NullModules outer_modules;
  NullModules inner_modules;
  {
    ScopedBackends outer(Backends{&outer_modules, nullptr});
    EXPECT_EQ(Current().modules, &outer_modules);
    EXPECT_EQ(Current().sync, real.sync);
    {
      ScopedBackends inner(Backends{&inner_modules, nullptr});
      EXPECT_EQ(Current().modules, &inner_modules);
    }
    EXPECT_EQ(Current().modules, &outer_modules);
  }
  EXPECT_EQ(Current().modules, real.modules);
  EXPECT_EQ(Current().sync, real.sync);
}

}  // namespace
}  // namespace vtx::platform
