#pragma once

#include <string>

#include "config_text/lock_wait.h"

namespace vtx::inspect {

// The exit status when a file the module reads is locked by another process in a way that makes
// the module wait there, and --wait was not given.
inline constexpr int kExitLockHeld = 3;

// Thrown out of the module's code, through the ini reader, when another process holds a
// conflicting lock on `path`. No exception of the standard library's, so that no handler of the
// module's code takes it for a failure of its own and carries on (to start the installer, say).
struct HeldLock {
  std::u16string path;
};

// The tool's observer of the ini reader for its life. The module waits without end for a shared
// lock on its ini files, and so would this tool on a machine where another process holds one
// exclusively; without `wait` the tool stops there instead (HeldLock), with `wait` it says on
// standard error what it waits for, then waits as the module does.
class LockProbe final : public LockWaitObserver {
 public:
  explicit LockProbe(bool wait);
  void BeforeWait(const std::u16string& path) override;

 private:
  bool wait_;
  ScopedLockWaitObserver scope_;
};

// The message for a HeldLock, without the tool's name.
std::string HeldLockMessage(const HeldLock& held);

}  // namespace vtx::inspect
