/*
 * Checks the real event backend: a manual-reset event lets all waiters through and stays set,
 * while an auto-reset event is used up by one wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/backends.h"

namespace vtx::platform {
namespace {

TEST(Events, ManualResetEventReleasesEveryWaiterAndStaysSignalled) {
  SyncPort& sync = *RealBackends().sync;
  EventHandle event = nullptr;
  ASSERT_EQ(sync.CreateEventW(true, false, event), kErrorSuccess);
  EXPECT_EQ(sync.WaitForSingleObject(event, 0), kWaitTimeout);

  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 8; ++i)
    waiters.emplace_back([&] {
      // A thread may reach this wait before or after the event is set; both ways succeed because
      // the event stays signalled, so the test needs no delay.
      if (sync.WaitForSingleObject(event, kInfinite) == kWaitObject0) ++released;
    });
  ASSERT_EQ(sync.SetEvent(event), kErrorSuccess);
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(released, 8);
  EXPECT_EQ(sync.WaitForSingleObject(event, 0), kWaitObject0);
  EXPECT_EQ(sync.CloseHandle(event), kErrorSuccess);
}

TEST(Events, AutoResetEventReleasesOneWait) {
  SyncPort& sync = *RealBackends().sync;
  EventHandle event = nullptr;
  ASSERT_EQ(sync.CreateEventW(false, true, event), kErrorSuccess);
  // The event was created signalled, and this successful wait resets it, so the next one times
  // out.
  EXPECT_EQ(sync.WaitForSingleObject(event, 0), kWaitObject0);
  EXPECT_EQ(sync.WaitForSingleObject(event, 0), kWaitTimeout);
  EXPECT_EQ(sync.CloseHandle(event), kErrorSuccess);
}

}  // namespace
}  // namespace vtx::platform
