#include "frame/delayed_import.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"

namespace vtx::gamification::detail {
namespace {

// A sibling library that can be missing, lack the symbol, or be present.
class FakeSiblings final : public platform::ModulesPort {
 public:
  bool library_present = false;
  bool symbol_present = false;
  std::atomic<int> loads{0};
  std::atomic<int> frees{0};
  int symbol = 0;

  platform::Status GetModuleHandleExW(std::uint32_t, const void*, platform::ModuleHandle&) override {
    return platform::kErrorModNotFound;
  }
  platform::Status GetModuleFileNameA(platform::ModuleHandle, char*, std::uint32_t, std::uint32_t&) override {
    return platform::kErrorModNotFound;
  }
  platform::Status LoadLibraryW(const char16_t* name, platform::ModuleHandle& module) override {
    EXPECT_EQ(std::u16string(name), u"sibling.dll");
    if (!library_present) return platform::kErrorModNotFound;
    ++loads;
    module = this;
    return platform::kErrorSuccess;
  }
  platform::Status GetProcAddress(platform::ModuleHandle module, const char* name, void*& address) override {
    EXPECT_EQ(module, this);
    EXPECT_EQ(std::string(name), "Make");
    if (!symbol_present) return platform::kErrorProcNotFound;
    address = &symbol;
    return platform::kErrorSuccess;
  }
  platform::Status FreeLibrary(platform::ModuleHandle) override {
    ++frees;
    return platform::kErrorSuccess;
  }
};

TEST(DelayedImport, FailuresAreRetriedAndSuccessIsKeptForGood) {
  FakeSiblings siblings;
  platform::ScopedBackends scope(platform::Backends{&siblings, nullptr});
  DelayedImport import(u"sibling.dll", "Make");
  platform::Status status = platform::kErrorSuccess;

  EXPECT_EQ(import.Resolve(status), nullptr);
  EXPECT_EQ(status, platform::kErrorModNotFound);

  siblings.library_present = true;
  EXPECT_EQ(import.Resolve(status), nullptr);
  EXPECT_EQ(status, platform::kErrorProcNotFound);
  EXPECT_EQ(siblings.frees, 1);  // the attempt's load was given back

  siblings.symbol_present = true;
  EXPECT_EQ(import.Resolve(status), &siblings.symbol);
  EXPECT_EQ(status, platform::kErrorSuccess);
  siblings.library_present = false;  // once resolved, the system is not asked again
  EXPECT_EQ(import.Resolve(status), &siblings.symbol);
  EXPECT_EQ(siblings.loads, 2);
  EXPECT_EQ(siblings.frees, 1);
}

TEST(DelayedImport, ConcurrentFirstCallsLoadOnce) {
  FakeSiblings siblings;
  siblings.library_present = siblings.symbol_present = true;
  platform::ScopedBackends scope(platform::Backends{&siblings, nullptr});
  DelayedImport import(u"sibling.dll", "Make");
  std::vector<std::thread> callers;
  std::atomic<int> resolved{0};
  for (int i = 0; i < 8; ++i)
    callers.emplace_back([&] {
      platform::Status status = platform::kErrorSuccess;
      if (import.Resolve(status) == &siblings.symbol) ++resolved;
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(resolved, 8);
  EXPECT_EQ(siblings.loads, 1);
}

}  // namespace
}  // namespace vtx::gamification::detail
