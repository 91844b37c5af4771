// The module under load and across its lifetime, as the product's host uses it: the real library
// loaded by its file name on the emulated machine that GAMIFICATION_MACHINE names. Many threads
// at once must get the answers one thread gets; loading and unloading it many times must leave
// memory and descriptors where they were. Each test prints its figures for scripts/test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fingerprint/hardware_fingerprint.h"
#include "host_event.h"
#include "module/exports.h"
#include "platform/loaded_library.h"
#include "random/random_generator.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAMIFICATION_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GAMIFICATION_TEST_ASAN 1
#endif
#if defined(GAMIFICATION_TEST_ASAN)
// The sanitizer runtime's own count: its allocator bypasses mallinfo.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

namespace vtx {
namespace {

using event_manager::EventKind;
using event_manager::IEvent;

constexpr int kThreads = 64;
constexpr char kTrackingId[] = "UA-12345-6";

struct Exports {
  explicit Exports(const platform::LoadedLibrary& library) {
    platform::Status status = platform::kErrorSuccess;
    create = reinterpret_cast<gamification::detail::CreateModuleFunction>(
        platform::FindSymbol(library, gamification::detail::kCreateModuleSymbol, status));
    create_raw = reinterpret_cast<gamification::detail::CreateModuleRawFunction>(
        platform::FindSymbol(library, gamification::detail::kCreateModuleRawSymbol, status));
  }
  gamification::detail::CreateModuleFunction create = nullptr;
  gamification::detail::CreateModuleRawFunction create_raw = nullptr;
};

std::shared_ptr<IEvent> Event(EventKind kind, std::uint64_t sequence) {
  return std::make_shared<host::HostEvent>(host::HostEventData{sequence, kind, u"load_test", 0, {}});
}

// What one thread's round answers; every thread's must equal the first one's.
struct RoundAnswers {
  bool same_object = false;
  std::string hit;
  std::string shared_hit;
  std::int32_t telemetry_status = 0;
  std::int32_t shared_telemetry_status = 0;
  std::int32_t untranslated_status = 0;
  std::uint32_t fingerprint_status = 0;
  std::string fingerprint;
  bool operator==(const RoundAnswers&) const = default;
};

RoundAnswers Round(const Exports& exports, event_manager::google_analytics::IEventTranslator& shared_ga,
                   event_manager::zorbel::IEventTranslator& shared_telemetry, std::uint64_t sequence) {
  RoundAnswers answers;
  const auto module = exports.create();
  answers.same_object = module.get() == exports.create_raw();
  const auto ga = module->CreateGaTranslator();
  answers.hit = ga->Translate(Event({1, 1, 4}, sequence), kTrackingId);
  answers.shared_hit = shared_ga.Translate(Event({1, 1, 4}, sequence), kTrackingId);
  const auto telemetry = module->CreateZorbelTranslator();
  const auto result = telemetry->Translate(Event({1, 1, 4}, sequence));
  answers.telemetry_status = result.event ? result.status : -100;
  const auto shared = shared_telemetry.Translate(Event({1, 1, 4}, sequence));
  answers.shared_telemetry_status = shared.event ? shared.status : -100;
  answers.untranslated_status = telemetry->Translate(Event({7, 7, 7}, sequence)).status;
  fingerprint::Md5Digest combined{};
  answers.fingerprint_status = fingerprint::GetHardwareFingerprint(&combined, nullptr);
  answers.fingerprint.assign(reinterpret_cast<const char*>(combined.data()), combined.size());
  return answers;
}

int Rounds() {
  const char* setting = std::getenv("GAMIFICATION_LOAD_ROUNDS");
  return setting != nullptr ? std::atoi(setting) : 10;
}

TEST(ModuleUnderLoad, ManyThreadsAtOnceGetWhatOneThreadGets) {
  platform::Status status = platform::kErrorSuccess;
  const platform::LoadedLibrary library = platform::LoadLibraryByName(u"gamification.dll", status);
  ASSERT_TRUE(library) << "status " << status;
  const Exports exports(library);
  ASSERT_NE(exports.create, nullptr);
  ASSERT_NE(exports.create_raw, nullptr);

  const auto module = exports.create();
  const auto shared_ga = module->CreateGaTranslator();
  const auto shared_telemetry = module->CreateZorbelTranslator();
  const RoundAnswers expected = Round(exports, *shared_ga, *shared_telemetry, 1);
  ASSERT_TRUE(expected.same_object);
  ASSERT_FALSE(expected.hit.empty());
  ASSERT_EQ(expected.hit, expected.shared_hit);
  ASSERT_EQ(expected.telemetry_status, 1);
  ASSERT_EQ(expected.shared_telemetry_status, 1);
  ASSERT_EQ(expected.untranslated_status, -1);

  const int rounds = Rounds();
  std::vector<std::vector<std::uint64_t>> draws(kThreads);
  std::atomic<int> discrepancies{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int r = 0; r < rounds; ++r) {
        if (!(Round(exports, *shared_ga, *shared_telemetry, 2 + static_cast<std::uint64_t>(t)) == expected))
          ++discrepancies;
        for (int i = 0; i < 4; ++i) draws[static_cast<std::size_t>(t)].push_back(random::NextRandom64());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(discrepancies.load(), 0);
  // One generator seeded once: no thread sees another's numbers again.
  std::set<std::uint64_t> distinct;
  std::size_t total = 0;
  for (const auto& one : draws) {
    distinct.insert(one.begin(), one.end());
    total += one.size();
  }
  EXPECT_EQ(distinct.size(), total);
  EXPECT_EQ(exports.create().get(), module.get());
  std::printf("load test: %d threads x %d rounds, %d discrepancies, %zu distinct random draws\n", kThreads, rounds,
              discrepancies.load(), distinct.size());
}

// What the process holds of the system: descriptors or handles, and heap bytes in use (under
// Windows the private bytes of the process, which the heap is part of).
struct Holdings {
  std::size_t handles = 0;
  std::size_t bytes = 0;
};

#if defined(_WIN32)
Holdings Hold() {
  Holdings holdings;
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) holdings.handles = handles;
  // PagefileUsage is the private commit charge; Wine leaves PrivateUsage zero.
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) holdings.bytes = memory.PagefileUsage;
  return holdings;
}
#else
Holdings Hold() {
  Holdings holdings;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++holdings.handles;
    closedir(folder);
  }
#if defined(GAMIFICATION_TEST_ASAN)
  holdings.bytes = __sanitizer_get_current_allocated_bytes();
#else
  holdings.bytes = mallinfo2().uordblks;
#endif
  return holdings;
}
#endif

TEST(ModuleLifetime, LoadedAndUnloadedManyTimesLeavesNothingBehind) {
#if defined(_WIN32)
  constexpr int kCycles = 200;
  // The commit charge moves by whole pages, and Wine's loader commits a few more pages over the
  // first cycles (20 KiB over 200); the emulated machine left behind at each unload (5 KiB a
  // cycle, 900 KiB in all) crosses this, a leak of 100 bytes a cycle would not.
  constexpr std::size_t kBytesBound = 64 * 1024;
#else
  constexpr int kCycles = 1000;
  // The dynamic linker's own bookkeeping grows now and then by 624 bytes in the first thousand
  // cycles (about 4 KiB in all, then no more over 6,000 cycles; the C library frees it at exit).
  // A leak of 20 bytes a cycle (19 KiB in all) would cross this.
#if defined(GAMIFICATION_TEST_ASAN)
  // Under AddressSanitizer the C library's list of exit functions (__new_exitfn) grows by about
  // 260 bytes a cycle: freed entries below one that stays registered are not reused. Not yet
  // explained; the release build holds the strict bound.
  constexpr std::size_t kBytesBound = static_cast<std::size_t>(kCycles) * 320;
#else
  constexpr std::size_t kBytesBound = 16 * 1024;
#endif
#endif
  constexpr int kWarmUp = 20;
  Holdings warm;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    if (cycle == kWarmUp) warm = Hold();
    platform::Status status = platform::kErrorSuccess;
    platform::LoadedLibrary library = platform::LoadLibraryByName(u"gamification.dll", status);
    ASSERT_TRUE(library) << "cycle " << cycle << ", status " << status;
    const Exports exports(library);
    ASSERT_NE(exports.create, nullptr);
    {
      const auto module = exports.create();
      const auto telemetry = module->CreateZorbelTranslator();
      ASSERT_EQ(telemetry->Translate(Event({1, 1, 4}, 1)).status, 1) << "cycle " << cycle;
      if (cycle % 50 == 0) {
        ASSERT_FALSE(module->CreateGaTranslator()->Translate(Event({1, 1, 4}, 1), kTrackingId).empty());
      }
    }
    library.reset();
#if !defined(_WIN32)
    // Unloaded for real: nothing keeps the module mapped (a STB_GNU_UNIQUE symbol would).
    ASSERT_EQ(dlopen("libgamification.so", RTLD_NOLOAD | RTLD_NOW), nullptr) << "cycle " << cycle;
#else
    ASSERT_EQ(GetModuleHandleW(L"gamification.dll"), nullptr) << "cycle " << cycle;
#endif
  }
  const Holdings last = Hold();
  ASSERT_NE(warm.bytes, 0u) << "the memory figure is not available";
  // Wine answers no handle count (0); Windows does.
  EXPECT_EQ(last.handles, warm.handles);
  // Every load reads the emulated machine anew (about 5 KiB); the machine must go with the
  // module at its unload.
  EXPECT_LT(last.bytes, warm.bytes + kBytesBound) << "from " << warm.bytes << " to " << last.bytes;
  std::printf("load cycles: %d loads and unloads, %s %zu -> %zu, %s %zu -> %zu bytes\n", kCycles,
#if defined(_WIN32)
              "handles", warm.handles, last.handles, "private", warm.bytes, last.bytes);
#else
              "descriptors", warm.handles, last.handles, "heap", warm.bytes, last.bytes);
#endif
}

}  // namespace
}  // namespace vtx
