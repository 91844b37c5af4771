// The runtime's GetTickCount64 import pointer on a real Windows API: its first call finds the
// system's function where kernel32 has it and keeps it, and every call counts the same
// milliseconds as GetTickCount.
#include <windows.h>

#include <gtest/gtest.h>

using TickCount64Function = ULONGLONG(WINAPI*)();
extern "C" TickCount64Function gamification_tick_count_64 __asm__("__imp__GetTickCount64@0");

namespace {

TEST(TickCount64, FirstCallKeepsTheSystemFunctionAndCountsAsGetTickCount) {
  const auto system = reinterpret_cast<TickCount64Function>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
  ASSERT_NE(system, nullptr) << "this test needs a kernel32 with GetTickCount64";
  ASSERT_NE(gamification_tick_count_64, system) << "the pointer must start at the runtime's own look-up";

  for (int call = 0; call < 2; ++call) {
    const DWORD before = ::GetTickCount();
    const ULONGLONG count = gamification_tick_count_64();
    const DWORD after = ::GetTickCount();
    // Read between two readings of the 32-bit count (modulo its wrap).
    EXPECT_LE(static_cast<DWORD>(count) - before, after - before) << "call " << call;
    EXPECT_EQ(gamification_tick_count_64, system) << "call " << call;
  }
}

}  // namespace
