#pragma once

#include "sharded_counter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "sibling/zorbel_module.h"
#include "variant.h"

namespace vtx::event_manager::zorbel::detail {

// The library's one module object; the factory answers it to every caller. Every thread reads
// it on every event, so it keeps cache lines of its own, shared with nothing that is written (its
// alignment rounds its size up to whole lines).
class alignas(kCacheLineSize) ZorbelModule final : public IModule {
 public:
  explicit ZorbelModule(const Variant& variant) : variant_(variant) {}

  std::int32_t GetBaseIfcVersion() const override { return variant_.base_version; }
  const void* GetModuleAddress() const override;
  std::int32_t GetIfcVersion() const override { return variant_.ifc_version; }
  std::int32_t GetBuildConfiguration() const override { return variant_.build_configuration; }
  std::int32_t GetModuleIfcVersion() const override { return variant_.module_version; }
  std::uint64_t GetEventsMade() const override;
  std::uint64_t GetEventsAlive() const override;
  std::uint64_t GetFactoryCalls() const override;
  // Takes the host event's kind, running number and parameters.
  std::shared_ptr<zorbel_client::IZorbelEvent> CreateZorbelEvent(const std::shared_ptr<IEvent>& event,
                                                                 std::vector<std::int32_t> path) override;

 private:
  Variant variant_;
};

// Counts the factory's calls, for GetFactoryCalls.
zorbel_client::detail::ShardedCounter& FactoryCalls();

}  // namespace vtx::event_manager::zorbel::detail
