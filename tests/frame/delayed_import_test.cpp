#include "frame/delayed_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"

namespace vtx::gamification::detail {
namespace {

const char this_binary = 0;

// A sibling library that can be missing, lack the symbol, or be present, beside a module
// "C:\Product\gamification.dll" that holds every address asked about (or none, when the module is
// unknown).
class FakeSiblings final : public platform::ModulesPort {
 public:
  bool module_known = true;
  bool library_present = false;
  bool symbol_present = false;
  std::atomic<int> loads{0};
  std::atomic<int> frees{0};
  std::atomic<const void*> address_asked{nullptr};
  int symbol = 0;

  platform::Status GetModuleHandleExW(std::uint32_t flags, const void* address,
                                      platform::ModuleHandle& module) override {
    EXPECT_EQ(flags, platform::kGetModuleHandleExFlagFromAddress | platform::kGetModuleHandleExFlagUnchangedRefcount);
    address_asked = address;
    if (!module_known) return platform::kErrorModNotFound;
    module = &symbol;
    return platform::kErrorSuccess;
  }
  platform::Status GetModuleFileNameA(platform::ModuleHandle, char*, std::uint32_t, std::uint32_t&) override {
    return platform::kErrorModNotFound;
  }
  platform::Status GetModuleFileNameW(platform::ModuleHandle module, char16_t* buffer, std::uint32_t size,
                                      std::uint32_t& length) override {
    const std::u16string name = u"C:\\Product\\gamification.dll";
    EXPECT_EQ(module, &symbol);
    if (size <= name.size()) return platform::kErrorInsufficientBuffer;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    length = static_cast<std::uint32_t>(name.size());
    return platform::kErrorSuccess;
  }
  platform::Status LoadLibraryW(const char16_t* name, platform::ModuleHandle& module) override {
    EXPECT_EQ(std::u16string(name), u"C:\\Product\\sibling.dll");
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

// The sibling is the file beside the binary that holds this code, by its full path: never a
// search (which would run through the current folder), not even when that binary's folder is
// unknown.
TEST(DelayedImport, LoadsTheSiblingBesideItsOwnBinaryOnly) {
  FakeSiblings siblings;
  siblings.library_present = siblings.symbol_present = true;
  siblings.module_known = false;
  platform::ScopedBackends scope(platform::Backends{&siblings, nullptr});
  DelayedImport import(u"sibling.dll", "Make");
  platform::Status status = platform::kErrorSuccess;
  EXPECT_EQ(import.Resolve(status), nullptr);
  EXPECT_EQ(status, platform::kErrorModNotFound);
  EXPECT_EQ(siblings.loads, 0);

  // The address it names its binary by lies in the binary it is linked into (this test).
  platform::ModulesPort& real = *platform::RealBackends().modules;
  constexpr std::uint32_t kFromAddress =
      platform::kGetModuleHandleExFlagFromAddress | platform::kGetModuleHandleExFlagUnchangedRefcount;
  platform::ModuleHandle asked = nullptr, own = nullptr;
  ASSERT_EQ(real.GetModuleHandleExW(kFromAddress, siblings.address_asked.load(), asked), platform::kErrorSuccess);
  ASSERT_EQ(real.GetModuleHandleExW(kFromAddress, &this_binary, own), platform::kErrorSuccess);
  EXPECT_EQ(asked, own);

  siblings.module_known = true;
  EXPECT_EQ(import.Resolve(status), &siblings.symbol);
  EXPECT_EQ(siblings.loads, 1);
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
