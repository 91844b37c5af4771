#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gamification/zorbel_translator_interface.h>

#include "frame/cache_line_allocator.h"
#include "frame/delayed_import.h"

namespace vtx::gamification {

// The telemetry translator: for the product events it knows it has the telemetry library
// (event_manager_zorbel.dll) make a telemetry event at the event's path, and answers that event.
// It makes nothing itself and keeps nothing between calls, so one translator serves any number of
// threads at once. What every call reads (the translator and its path table) sits on cache lines
// of its own, so that no thread's writes elsewhere make the others fetch it again.
class alignas(kCacheLineSize) ZorbelTranslator final : public event_manager::zorbel::IEventTranslator {
 public:
  using EventPath = std::vector<std::int32_t>;

  // `sibling_factory` is where the telemetry library's factory comes from: the process-wide
  // import unless a test supplies its own.
  ZorbelTranslator();
  explicit ZorbelTranslator(detail::DelayedImport& sibling_factory);

  std::int32_t GetBaseIfcVersion() const override;
  const void* GetModuleAddress() const override;
  std::int32_t GetIfcVersion() const override;

  // Checks the host event's versions first (WrongIfcVersion); then an event of another group or
  // subgroup, or with an id without a path, answers kNotTranslated without touching the
  // telemetry library. Otherwise the library is loaded if need be (exceptions::error 126 "Module
  // load failed.") and checked, and its event is checked and answered. Exceptions of the
  // library's CreateZorbelEvent pass unchanged. A null event throws exceptions::fatal 87.
  event_manager::TranslationResult Translate(const std::shared_ptr<event_manager::IEvent>& event) override;

 private:
  std::shared_ptr<zorbel_client::IZorbelEvent> MakeZorbelEvent(const std::shared_ptr<event_manager::IEvent>& event,
                                                               EventPath path) const;

  using StoredPath = std::vector<std::int32_t, CacheLineAllocator<std::int32_t>>;
  using PathTable = std::map<std::int32_t, StoredPath, std::less<std::int32_t>,
                             CacheLineAllocator<std::pair<const std::int32_t, StoredPath>>>;

  detail::DelayedImport* sibling_factory_;
  PathTable event_paths_;
};

}  // namespace vtx::gamification
