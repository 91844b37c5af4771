#include "quiet_standard_error.h"

#include <cstdio>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#define VTX_DUP _dup
#define VTX_DUP2 _dup2
#define VTX_OPEN _open
#define VTX_CLOSE _close
constexpr char kNullDevice[] = "NUL";
constexpr int kWriteOnly = _O_WRONLY;
#else
#include <unistd.h>
#define VTX_DUP dup
#define VTX_DUP2 dup2
#define VTX_OPEN open
#define VTX_CLOSE close
constexpr char kNullDevice[] = "/dev/null";
constexpr int kWriteOnly = O_WRONLY;
#endif

namespace vtx::inspect::capture {
namespace {
constexpr int kStandardError = 2;
}

QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  const int null_device = VTX_OPEN(kNullDevice, kWriteOnly);
  if (null_device < 0) return;
  saved_ = VTX_DUP(kStandardError);
  if (saved_ >= 0 && VTX_DUP2(null_device, kStandardError) < 0) {
    VTX_CLOSE(saved_);
    saved_ = -1;
  }
  VTX_CLOSE(null_device);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  VTX_DUP2(saved_, kStandardError);
  VTX_CLOSE(saved_);
}

QuietStandardError::Heard::Heard(const QuietStandardError& quiet) {
  if (quiet.saved_ < 0) return;
  std::fflush(stderr);
  restored_ = VTX_DUP2(quiet.saved_, kStandardError) >= 0;
}

QuietStandardError::Heard::~Heard() {
  if (!restored_) return;
  std::fflush(stderr);
  const int null_device = VTX_OPEN(kNullDevice, kWriteOnly);
  if (null_device < 0) return;
  VTX_DUP2(null_device, kStandardError);
  VTX_CLOSE(null_device);
}

}  // namespace vtx::inspect::capture
