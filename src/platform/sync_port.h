#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace vtx::platform {

using EventHandle = void*;

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

// Events, in the terms of the Windows calls of the same names.
class SyncPort {
 public:
  virtual ~SyncPort() = default;

  // An unnamed event. `event` is untouched on failure.
  virtual Status CreateEventW(bool manual_reset, bool initially_signalled, EventHandle& event) = 0;
  virtual Status SetEvent(EventHandle event) = 0;
  // Answers kWaitObject0, kWaitTimeout or kWaitFailed.
  virtual std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t milliseconds) = 0;
  virtual Status CloseHandle(EventHandle event) = 0;
};

}  // namespace vtx::platform
