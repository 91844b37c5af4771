#include "host_event.h"

#include <chrono>
#include <limits>

namespace vtx::host {
namespace {

const char host_event_anchor = 0;

// From 1601-01-01 to 1970-01-01, in 100-nanosecond intervals.
constexpr std::int64_t kUnixEpochAsTimestamp = 116444736000000000;

}  // namespace

std::int32_t HostEvent::GetBaseIfcVersion() const { return kBaseIfcVersion; }
const void* HostEvent::GetModuleAddress() const { return &host_event_anchor; }
std::int32_t HostEvent::GetIfcVersion() const { return kIfcVersion; }
std::uint64_t HostEvent::GetSequenceNumber() const { return data_.sequence_number; }
event_manager::EventKind HostEvent::GetKind() const { return data_.kind; }
std::int64_t HostEvent::GetTimestamp() const { return data_.timestamp; }
const std::u16string& HostEvent::GetSourceName() const { return data_.source_name; }
std::int32_t HostEvent::GetGroup() const { return data_.kind.group; }
std::int32_t HostEvent::GetSubgroup() const { return data_.kind.subgroup; }
std::int32_t HostEvent::GetId() const { return data_.kind.id; }

bool HostEvent::HasParameter(const std::u16string& name) const { return data_.parameters.contains(name); }

const event_manager::EventParameter* HostEvent::FindParameter(const std::u16string& name) const {
  const auto found = data_.parameters.find(name);
  return found == data_.parameters.end() ? nullptr : &found->second;
}

std::u16string HostEvent::GetTextParameter(const std::u16string& name) const {
  const event_manager::EventParameter* parameter = FindParameter(name);
  return parameter != nullptr && parameter->kind == event_manager::EventParameter::kText ? parameter->text
                                                                                         : std::u16string();
}

std::int64_t HostEvent::GetNumberParameter(const std::u16string& name) const {
  const event_manager::EventParameter* parameter = FindParameter(name);
  return parameter != nullptr && parameter->kind == event_manager::EventParameter::kNumber ? parameter->number : 0;
}

std::uint32_t HostEvent::GetParameterCount() const {
  const std::size_t count = data_.parameters.size();
  return count > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                           : static_cast<std::uint32_t>(count);
}

const event_manager::EventParameters& HostEvent::GetParameters() const { return data_.parameters; }

std::int64_t CurrentTimestamp() {
  const auto since_unix_epoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochAsTimestamp +
         std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(since_unix_epoch)
             .count();
}

}  // namespace vtx::host
