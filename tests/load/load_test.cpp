// The module under load and across its lifetime, as the product's host uses it: the real library
// loaded by its file name on the emulated machine that GAMIFICATION_MACHINE names. Many threads
// at once must get the answers one thread gets; loading and unloading it many times must leave
// memory and descriptors where they were. Each test prints its figures for scripts/test.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gamification/exports.h>

#include "fingerprint/hardware_fingerprint.h"
#include "host_event.h"
#include "platform/loaded_library.h"
#include "random/random_generator.h"

#if defined(_WIN32)
#include <windows.h>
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
#include <fcntl.h>
#if defined(GAMIFICATION_TEST_ASAN)
// The sanitizer runtime's interface (its allocator bypasses mallinfo).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_get_ownership(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, std::size_t),
                                              void (*freed)(const volatile void*));
std::size_t __asan_get_alloc_stack(void* block, void** frames, std::size_t size, int* thread);
}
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

// What the process holds of the system across the load cycles. Under Windows the handle figure is
// the process's handle count; Wine answers none (0), and there it is the value of a freshly opened
// handle instead: Wine hands out the lowest free one, so a handle left open in a cycle moves it.
// Elsewhere it is the number of open descriptors. The bytes are those of blocks in use, not
// pages: a leak of a few bytes a cycle must show.
struct Holdings {
  std::size_t handles = 0;
  bool handle_count = false;
  std::size_t bytes = 0;
  // Under AddressSanitizer: bytes of the C library's exit-function list that the sanitizer's own
  // registrations keep (left out of `bytes`), and the blocks they make up.
  std::size_t exit_list_bytes = 0;
  std::size_t exit_list_blocks = 0;
  bool valid = true;
};

#if defined(_WIN32)
std::size_t LowestFreeHandle() {
  const HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (probe == nullptr) return 0;
  const auto value = reinterpret_cast<std::uintptr_t>(probe);
  CloseHandle(probe);
  return value;
}

// The C runtime's malloc has a heap of its own besides the process heap; every heap of the process
// is walked. Allocates nothing itself, so it does not count its own blocks.
bool HeapBytesInUse(std::size_t& bytes) {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  if (count == 0 || count > 64) return false;
  bytes = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (!HeapLock(heaps[i])) return false;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    const DWORD why = GetLastError();
    HeapUnlock(heaps[i]);
    if (why != ERROR_NO_MORE_ITEMS) return false;
  }
  return true;
}

Holdings Hold() {
  Holdings holdings;
  DWORD count = 0;
  holdings.handle_count = GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0;
  holdings.handles = holdings.handle_count ? count : LowestFreeHandle();
  holdings.valid = holdings.handles != 0 && HeapBytesInUse(holdings.bytes);
  return holdings;
}
#else
#if defined(GAMIFICATION_TEST_ASAN)
// The sanitizer's __cxa_atexit registers an exit function of its own (with no library handle)
// after each one it passes on, so every static object with a destructor in a loaded library
// leaves one live entry in the C library's exit-function list above the library's own; the
// library's entry, freed at its unload, is never reused, and the list grows by a block of entries
// now and then. That growth is the runtime's, not ours: the blocks are told by where they were
// allocated, learnt once from a block the list allocates for registrations of our own, and left
// out of the bytes the cycles must not grow. An exit function of ours left registered would grow
// the list without the sanitizer too: the release build's bound sees that.
class ExitListBlocks {
 public:
  // Registers do-nothing exit functions until the list allocates a block; false when it never
  // does or the allocation site cannot be had.
  static bool Learn() {
    recording_ = true;
    for (int i = 0; i < kLearnRegistrations && count_.load() == 0; ++i) std::atexit(Nothing);
    recording_ = false;
    if (count_.load() == 0) return false;
    void* frames[kFrames] = {};
    int thread = 0;
    void* first = const_cast<void*>(candidates_[0]);
    if (__asan_get_alloc_stack(first, frames, kFrames, &thread) < 2) return false;
    site_ = frames[1];
    size_ = __sanitizer_get_allocated_size(first);
    count_ = 0;
    return size_ != 0;
  }

  // From now on, remembers every allocation of a block's size.
  static void Watch() { watching_ = true; }

  // The remembered blocks still allocated that the list allocated.
  static void Count(Holdings& holdings) {
    watching_ = false;
    const std::size_t count = std::min(count_.load(), kCapacity);
    if (count_.load() > kCapacity) holdings.valid = false;
    std::vector<const void*> blocks(candidates_, candidates_ + count);
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (const void* block : blocks) {
      if (!__sanitizer_get_ownership(block) || __sanitizer_get_allocated_size(block) != size_) continue;
      void* frames[kFrames] = {};
      int thread = 0;
      if (__asan_get_alloc_stack(const_cast<void*>(block), frames, kFrames, &thread) < 2 || frames[1] != site_)
        continue;
      holdings.exit_list_bytes += size_;
      ++holdings.exit_list_blocks;
    }
  }

  static bool Install() { return __sanitizer_install_malloc_and_free_hooks(Allocated, Freed) != 0; }

 private:
  static constexpr int kLearnRegistrations = 256;
  static constexpr std::size_t kFrames = 4;
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;

  static void Nothing() {}
  // A freed block is told at the end by asking the allocator; the runtime wants a hook anyway.
  static void Freed(const volatile void*) {}

  // Runs inside the allocator: it must not allocate.
  static void Allocated(const volatile void* block, std::size_t size) {
    if (!(recording_ || (watching_ && size == size_))) return;
    const std::size_t slot = count_.fetch_add(1);
    if (slot < kCapacity) candidates_[slot] = const_cast<const void*>(block);
  }

  static inline std::atomic<bool> recording_{false};
  static inline std::atomic<bool> watching_{false};
  static inline std::atomic<std::size_t> count_{0};
  static inline const void* candidates_[kCapacity] = {};
  static inline void* site_ = nullptr;
  static inline std::size_t size_ = 0;
};
#endif

Holdings Hold() {
  Holdings holdings;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++holdings.handles;
    closedir(folder);
  } else {
    holdings.valid = false;
  }
#if defined(GAMIFICATION_TEST_ASAN)
  holdings.bytes = __sanitizer_get_current_allocated_bytes();
#else
  holdings.bytes = mallinfo2().uordblks;
#endif
  return holdings;
}
#endif

std::size_t Setting(const char* name) {
  const char* setting = std::getenv(name);
  return setting != nullptr ? static_cast<std::size_t>(std::strtoul(setting, nullptr, 10)) : 0;
}

// A leak made on purpose in every cycle, to show the bounds catch a small one: bytes kept
// reachable (so only the byte figure can see them) and handles left open.
class DeliberateLeak {
 public:
  DeliberateLeak()
      : bytes_(Setting("GAMIFICATION_LOAD_LEAK_BYTES")), handles_(Setting("GAMIFICATION_LOAD_LEAK_HANDLES")) {
    kept_.reserve(2000);
  }
  void Cycle() {
    if (bytes_ != 0) kept_.push_back(std::make_unique<char[]>(bytes_));
    for (std::size_t i = 0; i < handles_; ++i) {
#if defined(_WIN32)
      CreateEventW(nullptr, TRUE, FALSE, nullptr);
#else
      (void)open("/dev/null", O_RDONLY);
#endif
    }
  }
  std::string Description() const {
    std::string leaks;
    if (bytes_ != 0) leaks = std::to_string(bytes_) + " bytes";
    if (handles_ != 0) {
      leaks += (leaks.empty() ? "" : " and ") + std::to_string(handles_) + (handles_ == 1 ? " handle" : " handles");
    }
    return leaks.empty() ? leaks : " (leaking " + leaks + " a cycle on purpose)";
  }

 private:
  std::size_t bytes_;
  std::size_t handles_;
  std::vector<std::unique_ptr<char[]>> kept_;
};

TEST(ModuleLifetime, LoadedAndUnloadedManyTimesLeavesNothingBehind) {
#if defined(_WIN32)
  constexpr int kCycles = 200;
  // Over 200 cycles under Wine the heaps' blocks in use grow by 120 bytes, the same in every run. A
  // leak of 100 bytes a cycle (18,000 after the warm-up) crosses the bound, one of 25 would.
  constexpr std::size_t kBytesBound = 4 * 1024;
#else
  constexpr int kCycles = 1000;
  // The dynamic linker's own bookkeeping grows now and then by 624 bytes in the first thousand
  // cycles (about 4 KiB in all, then no more over 6,000 cycles; the C library frees it at exit).
  // A leak of 20 bytes a cycle (19 KiB in all) would cross this.
  constexpr std::size_t kBytesBound = 16 * 1024;
#endif
  constexpr int kWarmUp = 20;
#if defined(GAMIFICATION_TEST_ASAN)
  ASSERT_TRUE(ExitListBlocks::Install() && ExitListBlocks::Learn()) << "the exit-function list's blocks cannot be told";
#endif
  DeliberateLeak leak;
  Holdings warm;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    if (cycle == kWarmUp) {
      warm = Hold();
#if defined(GAMIFICATION_TEST_ASAN)
      ExitListBlocks::Watch();
#endif
    }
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
    if (cycle >= kWarmUp) leak.Cycle();
  }
  Holdings last = Hold();
#if defined(GAMIFICATION_TEST_ASAN)
  ExitListBlocks::Count(last);
#endif
  ASSERT_TRUE(warm.valid && last.valid) << "the figures are not available";
#if defined(_WIN32)
  ASSERT_EQ(warm.handle_count, last.handle_count) << "the handle count came and went";
#endif
  ASSERT_NE(warm.bytes, 0u) << "the memory figure is not available";
  const std::size_t held = last.bytes - last.exit_list_bytes;
  const long long grown = static_cast<long long>(held) - static_cast<long long>(warm.bytes);
  // Every load reads the emulated machine anew (about 5 KiB); the machine must go with the
  // module at its unload.
#if defined(_WIN32)
  char handles[80];
  std::snprintf(handles, sizeof handles, last.handle_count ? "handles %zu -> %zu" : "lowest free handle %#zx -> %#zx",
                warm.handles, last.handles);
  const char* const bytes = "heap blocks in use";
#else
  char handles[80];
  std::snprintf(handles, sizeof handles, "descriptors %zu -> %zu", warm.handles, last.handles);
  const char* const bytes = "heap";
#endif
  EXPECT_LT(held, warm.bytes + kBytesBound)
      << "the cycles left " << grown << " bytes behind, the bound is " << kBytesBound;
  EXPECT_EQ(last.handles, warm.handles) << "the cycles left handles behind: " << handles;
  char left_out[160] = "";
#if defined(GAMIFICATION_TEST_ASAN)
  std::snprintf(left_out, sizeof left_out,
                "; left out: %zu bytes in %zu blocks of the C library's exit-function list that the sanitizer's "
                "own registrations keep",
                last.exit_list_bytes, last.exit_list_blocks);
#endif
  std::printf("load cycles: %d loads and unloads%s, %s, %s %zu -> %zu bytes (%+lld, %s %zu)%s\n", kCycles,
              leak.Description().c_str(), handles, bytes, warm.bytes, held, grown,
              held < warm.bytes + kBytesBound ? "bound" : "over the bound of", kBytesBound, left_out);
}

}  // namespace
}  // namespace vtx
