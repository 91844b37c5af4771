#pragma once

#include <cstdint>
#include <string>

#include <gamification/interface_base.h>
#include <gamification/event_kind.h>
#include <gamification/event_parameter.h>

namespace vtx::event_manager {

// A product event as the event-manager host hands it to the translators, always through a
// shared pointer the host owns. The declaration order is the slot order shared with the host:
// the translators call only GetKind (slot 5) and GetParameters (slot 16); the others are the
// host's own. Every answer stays the same for the life of the event, so an event may be read by
// several threads at once.
class IEvent : public InterfaceBase {
 public:
  static constexpr std::int32_t kIfcVersion = 2;

  virtual std::int32_t GetIfcVersion() const = 0;  // slot 3
  // The host's running number of the event, in the order it raised them.
  virtual std::uint64_t GetSequenceNumber() const = 0;  // slot 4
  virtual EventKind GetKind() const = 0;                // slot 5
  // When the event was raised: 100-nanosecond intervals since 1601-01-01 UTC.
  virtual std::int64_t GetTimestamp() const = 0;  // slot 6
  // The part of the product that raised the event.
  virtual const std::u16string& GetSourceName() const = 0;  // slot 7
  // The fields of GetKind one by one.
  virtual std::int32_t GetGroup() const = 0;     // slot 8
  virtual std::int32_t GetSubgroup() const = 0;  // slot 9
  virtual std::int32_t GetId() const = 0;        // slot 10
  // Single parameters by exact name: null, an empty text or 0 when absent or of another kind.
  virtual bool HasParameter(const std::u16string& name) const = 0;                    // slot 11
  virtual const EventParameter* FindParameter(const std::u16string& name) const = 0;  // slot 12
  virtual std::u16string GetTextParameter(const std::u16string& name) const = 0;      // slot 13
  virtual std::int64_t GetNumberParameter(const std::u16string& name) const = 0;      // slot 14
  virtual std::uint32_t GetParameterCount() const = 0;                                // slot 15
  // All parameters; the map belongs to the event.
  virtual const EventParameters& GetParameters() const = 0;  // slot 16
};

}  // namespace vtx::event_manager
