#include "module_object.h"

#include <stdexcept>
#include <utility>

#include <gamification/exceptions.h>

#include "zorbel_event.h"

namespace vtx::event_manager::zorbel::detail {
namespace {

const char module_anchor = 0;

zorbel_client::EventFields FieldsOf(const EventParameters& parameters) {
  zorbel_client::EventFields fields;
  for (const auto& [name, parameter] : parameters)
    fields.emplace_hint(fields.end(), name,
                        zorbel_client::EventField{parameter.kind, parameter.text, parameter.number});
  return fields;
}

}  // namespace

zorbel_client::detail::ShardedCounter& FactoryCalls() {
  static zorbel_client::detail::ShardedCounter calls;
  return calls;
}

const void* ZorbelModule::GetModuleAddress() const { return &module_anchor; }
std::uint64_t ZorbelModule::GetEventsMade() const { return zorbel_client::detail::Counters().made.total(); }
std::uint64_t ZorbelModule::GetEventsAlive() const { return zorbel_client::detail::Counters().alive(); }
std::uint64_t ZorbelModule::GetFactoryCalls() const { return FactoryCalls().total(); }

std::shared_ptr<zorbel_client::IZorbelEvent> ZorbelModule::CreateZorbelEvent(const std::shared_ptr<IEvent>& event,
                                                                             std::vector<std::int32_t> path) {
  if (variant_.create_event == Failure::kThrow)
    throw exceptions::error(kCreateEventErrorCode, exceptions::as_is, kCreateEventErrorMessage);
  if (variant_.create_event == Failure::kNull) return nullptr;
  if (!event) throw std::invalid_argument("CreateZorbelEvent: no host event");
  const EventKind kind = event->GetKind();
  const zorbel_client::EventOrigin origin{kind.group, kind.subgroup, kind.id, event->GetSequenceNumber()};
  return std::make_shared<zorbel_client::detail::ZorbelEvent>(std::move(path), origin, FieldsOf(event->GetParameters()),
                                                              variant_.event_base_version, variant_.event_version);
}

}  // namespace vtx::event_manager::zorbel::detail
