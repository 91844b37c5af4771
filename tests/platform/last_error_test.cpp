#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vtx::platform {
namespace {

// The threads meet through spinning on atomics: waiting through the system may itself change
// the waiter's last-error code.
TEST(LastError, EachThreadKeepsItsOwnCode) {
  std::atomic<bool> other_has_set{false};
  std::atomic<bool> this_has_set{false};
  Status other_thread_saw = kErrorSuccess;
  std::thread other([&] {
    SetLastError(kErrorAccessDenied);
    other_has_set = true;
    while (!this_has_set) {
    }
    other_thread_saw = GetLastError();
  });
  while (!other_has_set) {
  }
  SetLastError(kErrorFileNotFound);
  this_has_set = true;
  const Status this_thread_saw = GetLastError();
  other.join();
  EXPECT_EQ(other_thread_saw, kErrorAccessDenied);
  EXPECT_EQ(this_thread_saw, kErrorFileNotFound);
}

}  // namespace
}  // namespace vtx::platform
