#pragma once

#include <string>

namespace vtx {

// Told by the ini reader when another process holds a lock on a file that conflicts with the
// reader's shared lock. The module installs none: it waits without end, as the product's own
// writers expect of every reader (they hold their exclusive locks only while they write). A
// program that must not hang on a machine it is asked to explain installs one, and the reader
// then tries each lock without waiting first.
class LockWaitObserver {
 public:
  virtual ~LockWaitObserver() = default;
  // `path` is the file whose lock was not granted at once. Returning makes the reader wait for
  // the lock as it does without an observer; throwing abandons the read (the file is closed on
  // the way out) and leaves the reader's caller with the exception.
  virtual void BeforeWait(const std::u16string& path) = 0;
};

// The process's observer, null while none is installed.
LockWaitObserver* CurrentLockWaitObserver() noexcept;

// Installs an observer for the process for its life and puts the one before it back at its end.
// Scopes nest and end in the reverse order of their start.
class ScopedLockWaitObserver {
 public:
  explicit ScopedLockWaitObserver(LockWaitObserver& observer) noexcept;
  ~ScopedLockWaitObserver();
  ScopedLockWaitObserver(const ScopedLockWaitObserver&) = delete;
  ScopedLockWaitObserver& operator=(const ScopedLockWaitObserver&) = delete;

 private:
  LockWaitObserver* previous_;
};

}  // namespace vtx
