#pragma once

#include <cstdint>
#include <string>

#include <gamification/event.h>

namespace vtx::host {

// What a host event is made of.
struct HostEventData {
  std::uint64_t sequence_number = 0;
  event_manager::EventKind kind;
  std::u16string source_name;
  // 100-nanosecond intervals since 1601-01-01 UTC.
  std::int64_t timestamp = 0;
  event_manager::EventParameters parameters;
};

// The host's event: fixed at construction, so any number of threads may read it at once. Not
// final: tests derive events that misbehave in one answer.
class HostEvent : public event_manager::IEvent {
 public:
  explicit HostEvent(HostEventData data) : data_(std::move(data)) {}

  std::int32_t GetBaseIfcVersion() const override;
  const void* GetModuleAddress() const override;
  std::int32_t GetIfcVersion() const override;
  std::uint64_t GetSequenceNumber() const override;
  event_manager::EventKind GetKind() const override;
  std::int64_t GetTimestamp() const override;
  const std::u16string& GetSourceName() const override;
  std::int32_t GetGroup() const override;
  std::int32_t GetSubgroup() const override;
  std::int32_t GetId() const override;
  bool HasParameter(const std::u16string& name) const override;
  const event_manager::EventParameter* FindParameter(const std::u16string& name) const override;
  std::u16string GetTextParameter(const std::u16string& name) const override;
  std::int64_t GetNumberParameter(const std::u16string& name) const override;
  std::uint32_t GetParameterCount() const override;
  const event_manager::EventParameters& GetParameters() const override;

 private:
  HostEventData data_;
};

// Now, in the unit of HostEventData::timestamp.
std::int64_t CurrentTimestamp();

}  // namespace vtx::host
