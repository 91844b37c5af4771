#pragma once

#include "platform/sync_port.h"

namespace vtx::platform::win32 {

class Win32Sync final : public SyncPort {
 public:
  Status CreateEventW(bool manual_reset, bool initially_signalled, EventHandle& event) override;
  Status SetEvent(EventHandle event) override;
  std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t milliseconds) override;
  Status CloseHandle(EventHandle event) override;
};

}  // namespace vtx::platform::win32
