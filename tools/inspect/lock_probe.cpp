/*
 * Decides what happens when the ini reader meets a locked file: BeforeWait either throws, which
 * abandons the read, or prints a notice and returns so that the wait can begin.
 */
#include "lock_probe.h"

#include <cstdio>

#include "frame/text_conversion.h"
#include "quoted_text.h"

namespace vtx::inspect {
namespace {

std::string QuotedPath(const std::u16string& path) { return tools::Quoted(to_narrow(path)); }

}  // namespace

LockProbe::LockProbe(bool wait) : wait_(wait), scope_(*this) {}

void LockProbe::BeforeWait(const std::u16string& path) {
  if (!wait_) throw HeldLock{path};
  std::fprintf(stderr,
               "gamification-inspect: %s is locked by another process; waiting for it, without end, as the module "
               "does\n",
               QuotedPath(path).c_str());
  // Flushed before returning, since the wait that follows may never end.
  std::fflush(stderr);
}

std::string HeldLockMessage(const HeldLock& held) {
  return QuotedPath(held.path) +
         " is locked by another process: the module would wait here, without end, until that process releases "
         "it; nothing after this file was read (--wait waits as the module does)";
}

}  // namespace vtx::inspect
