#include "zorbel_event.h"

#include <utility>

namespace vtx::zorbel_client::detail {
namespace {

const char event_anchor = 0;

}  // namespace

EventCounters& Counters() {
  static EventCounters counters;
  return counters;
}

ZorbelEvent::ZorbelEvent(std::vector<std::int32_t> path, EventOrigin origin, EventFields fields,
                         std::int32_t base_version, std::int32_t ifc_version)
    : path_(std::move(path)),
      origin_(origin),
      fields_(std::move(fields)),
      base_version_(base_version),
      ifc_version_(ifc_version) {
  Counters().made.add(1);
}

ZorbelEvent::~ZorbelEvent() { Counters().released.add(1); }

const void* ZorbelEvent::GetModuleAddress() const { return &event_anchor; }

}  // namespace vtx::zorbel_client::detail
