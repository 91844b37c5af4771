/*
 * Holds one process-wide observer pointer, which scoped objects swap in and later restore.
 */
#include "config_text/lock_wait.h"

#include <atomic>

namespace vtx {
namespace {

std::atomic<LockWaitObserver*> g_observer{nullptr};

}  // namespace

LockWaitObserver* CurrentLockWaitObserver() noexcept { return g_observer.load(std::memory_order_acquire); }

ScopedLockWaitObserver::ScopedLockWaitObserver(LockWaitObserver& observer) noexcept
    : previous_(g_observer.exchange(&observer, std::memory_order_acq_rel)) {}

// Scopes must end in reverse order: if A ends before the later B, B reinstalls A's observer after
// A has ended.
ScopedLockWaitObserver::~ScopedLockWaitObserver() { g_observer.store(previous_, std::memory_order_release); }

}  // namespace vtx
