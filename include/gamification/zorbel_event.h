#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gamification/interface_base.h>

// The telemetry client's event, as the telemetry library (event_manager_zorbel.dll) makes it from
// a host event. Shared by every library that makes or reads one; keep it self-contained.

namespace vtx::zorbel_client {

// Where the telemetry event came from: the host event's kind and running number.
struct EventOrigin {
  std::int32_t group = 0;
  std::int32_t subgroup = 0;
  std::int32_t id = 0;
  std::uint64_t sequence_number = 0;

  friend bool operator==(const EventOrigin&, const EventOrigin&) = default;
};

// One named value of a telemetry event; `kind` 1 is text, 2 a number, others are passed on.
struct EventField {
  static constexpr std::int32_t kText = 1;
  static constexpr std::int32_t kNumber = 2;

  std::int32_t kind = 0;
  std::u16string text;
  std::int64_t number = 0;

  friend bool operator==(const EventField&, const EventField&) = default;
};

using EventFields = std::map<std::u16string, EventField>;

// The declaration order is the slot order shared between libraries.
class IZorbelEvent : public InterfaceBase {
 public:
  static constexpr std::int32_t kIfcVersion = 1;

  virtual std::int32_t GetIfcVersion() const = 0;  // slot 3
  // The client's event path: which telemetry event this is.
  virtual const std::vector<std::int32_t>& GetPath() const = 0;  // slot 4
  virtual EventOrigin GetOrigin() const = 0;                     // slot 5
  virtual const EventFields& GetFields() const = 0;              // slot 6
};

}  // namespace vtx::zorbel_client
