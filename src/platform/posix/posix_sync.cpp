#include "platform/posix/posix_sync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace vtx::platform::posix {
namespace {

struct Event {
  std::mutex mutex;
  std::condition_variable changed;
  bool manual_reset = true;
  bool signalled = false;
};

}  // namespace

Status PosixSync::CreateEventW(bool manual_reset, bool initially_signalled, EventHandle& event) {
  auto* created = new (std::nothrow) Event;
  if (created == nullptr) return kErrorNotEnoughMemory;
  created->manual_reset = manual_reset;
  created->signalled = initially_signalled;
  event = created;
  return kErrorSuccess;
}

Status PosixSync::SetEvent(EventHandle handle) {
  if (handle == nullptr) return kErrorInvalidHandle;
  auto* event = static_cast<Event*>(handle);
  {
    std::lock_guard lock(event->mutex);
    event->signalled = true;
  }
  if (event->manual_reset) {
    event->changed.notify_all();
  } else {
    event->changed.notify_one();
  }
  return kErrorSuccess;
}

std::uint32_t PosixSync::WaitForSingleObject(EventHandle handle, std::uint32_t milliseconds) {
  if (handle == nullptr) return kWaitFailed;
  auto* event = static_cast<Event*>(handle);
  std::unique_lock lock(event->mutex);
  const auto is_signalled = [event] { return event->signalled; };
  if (milliseconds == kInfinite) {
    event->changed.wait(lock, is_signalled);
  } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), is_signalled)) {
    return kWaitTimeout;
  }
  if (!event->manual_reset) event->signalled = false;
  return kWaitObject0;
}

Status PosixSync::CloseHandle(EventHandle handle) {
  if (handle == nullptr) return kErrorInvalidHandle;
  delete static_cast<Event*>(handle);
  return kErrorSuccess;
}

}  // namespace vtx::platform::posix
