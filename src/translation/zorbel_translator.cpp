#include "translation/zorbel_translator.h"

#include <utility>

#include <gamification/exceptions.h>

#include "translation/module_binding.h"
#include "translation/product_event_ids.h"
#include "frame/version_check.h"
#include "platform/error_codes.h"

namespace vtx::gamification {
namespace {

using event_manager::IEvent;
using event_manager::TranslationResult;
using zorbel_client::IZorbelEvent;

const char translator_anchor = 0;

// Which telemetry event each product event becomes.
const std::pair<std::int32_t, ZorbelTranslator::EventPath> kEventPaths[] = {
    {product_events::kScanScheduled, {1, 1, 4}}, {product_events::kDatashredderExec, {1, 1, 7}},
    {product_events::kClientUpdate, {1, 3}},     {product_events::kInstallTrigger, {1, 4}},
    {product_events::kRemove, {1, 5}},           {product_events::kTelemetryOnly, {1, 10}},
};

}  // namespace

ZorbelTranslator::ZorbelTranslator() : ZorbelTranslator(detail::ZorbelFactoryImport()) {}

ZorbelTranslator::ZorbelTranslator(detail::DelayedImport& sibling_factory) : sibling_factory_(&sibling_factory) {
  for (const auto& [id, path] : kEventPaths) event_paths_.emplace(id, StoredPath(path.begin(), path.end()));
}

std::int32_t ZorbelTranslator::GetBaseIfcVersion() const { return kBaseIfcVersion; }
const void* ZorbelTranslator::GetModuleAddress() const { return &translator_anchor; }
std::int32_t ZorbelTranslator::GetIfcVersion() const { return kIfcVersion; }

TranslationResult ZorbelTranslator::Translate(const std::shared_ptr<IEvent>& event) {
  if (!event)
    throw exceptions::fatal(platform::kErrorInvalidParameter, exceptions::as_is,
                            "ZorbelTranslator::Translate null event");
  const IEvent& host_event = *event;
  ifc::CheckIfcVersion<InterfaceBase>(host_event, InterfaceBase::kBaseIfcVersion, host_event.GetBaseIfcVersion());
  ifc::CheckIfcVersion<IEvent>(host_event, IEvent::kIfcVersion, host_event.GetIfcVersion());

  // Hosts answer the same kind throughout a call and have always seen it asked for each test.
  if (host_event.GetKind().group != event_manager::kProductEventGroup) return {};
  if (host_event.GetKind().subgroup != event_manager::kProductEventSubgroup) return {};
  const auto found = event_paths_.find(host_event.GetKind().id);
  if (found == event_paths_.end()) return {};

  return {TranslationResult::kTranslated,
          MakeZorbelEvent(event, EventPath(found->second.begin(), found->second.end()))};
}

std::shared_ptr<IZorbelEvent> ZorbelTranslator::MakeZorbelEvent(const std::shared_ptr<IEvent>& event,
                                                                EventPath path) const {
  std::shared_ptr<IZorbelEvent> made;
  {
    // A binding of its own for every event: this call's hold on the library's module object
    // ends here.
    detail::ModuleBinding binding(*sibling_factory_);
    made = binding.Open()->CreateZorbelEvent(event, std::move(path));
  }
  // Nothing to hand on: that is the library breaking its promise, not an event to skip.
  if (!made) throw exceptions::error(exceptions::kNoCode, exceptions::as_is, u"The telemetry library made no event.");
  ifc::CheckIfcVersion<InterfaceBase>(*made, InterfaceBase::kBaseIfcVersion, made->GetBaseIfcVersion());
  ifc::CheckIfcVersion<IZorbelEvent>(*made, IZorbelEvent::kIfcVersion, made->GetIfcVersion());
  return made;
}

}  // namespace vtx::gamification
