#include "platform/last_error.h"

namespace vtx::platform {
namespace {

thread_local Status last_error = kErrorSuccess;

}  // namespace

Status GetLastError() { return last_error; }

void SetLastError(Status status) { last_error = status; }

}  // namespace vtx::platform
