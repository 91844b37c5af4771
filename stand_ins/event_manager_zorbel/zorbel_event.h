#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <gamification/zorbel_event.h>

#include "sharded_counter.h"

namespace vtx::zorbel_client::detail {

// Events of this library made, and released, in the whole process; alive is their difference.
struct EventCounters {
  ShardedCounter made;
  ShardedCounter released;
  [[nodiscard]] std::uint64_t alive() const noexcept {
    // Released first: an event counted released has been counted made.
    const std::uint64_t released_total = released.total();
    return made.total() - released_total;
  }
};
EventCounters& Counters();

// A telemetry event: the path it was made for, and what it took from the host event.
class ZorbelEvent final : public IZorbelEvent {
 public:
  ZorbelEvent(std::vector<std::int32_t> path, EventOrigin origin, EventFields fields, std::int32_t base_version,
              std::int32_t ifc_version);
  ZorbelEvent(const ZorbelEvent&) = delete;
  ZorbelEvent& operator=(const ZorbelEvent&) = delete;
  ~ZorbelEvent() override;

  std::int32_t GetBaseIfcVersion() const override { return base_version_; }
  const void* GetModuleAddress() const override;
  std::int32_t GetIfcVersion() const override { return ifc_version_; }
  const std::vector<std::int32_t>& GetPath() const override { return path_; }
  EventOrigin GetOrigin() const override { return origin_; }
  const EventFields& GetFields() const override { return fields_; }

 private:
  std::vector<std::int32_t> path_;
  EventOrigin origin_;
  EventFields fields_;
  std::int32_t base_version_;
  std::int32_t ifc_version_;
};

}  // namespace vtx::zorbel_client::detail
