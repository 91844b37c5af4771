#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gamification/translation_result.h>

#include "host_event.h"

// The translate command's formats, JSON Lines both ways (README, "Translating events"):
//
//   in:  {"group":1,"subgroup":1,"id":13,"source":"updater","parameters":{"new":"2.1","previous":5,
//         "odd":{"kind":3,"text":"x","number":7}}}
//   out:
//   {"line":1,"hit":"v=1&tid=UA-...&ea=ClientUpdate&...&cd13=2.1","status":1,"event":{"path":[1,3],"origin":{"group":1,"subgroup":1,"id":13,
//         "sequence":1},"fields":{"new":"2.1","odd":{"kind":3,"text":"x","number":7},"previous":5}}}
//        {"line":2,"hit":null,"status":-1}
//        {"line":3,"hit":null,"exception":{"type":"class vtx::exceptions::error","code":126,"message":"Module load
//        failed."}}

namespace vtx::host {

// A line that is not an event; what() says why.
class MalformedLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char16_t kDefaultSourceName[] = u"gamification-host";

// The event one line describes, numbered `line_number` and stamped `timestamp`. Throws
// MalformedLine.
std::shared_ptr<HostEvent> ParseEventLine(std::string_view line, std::uint64_t line_number, std::int64_t timestamp);

// Whether the line holds nothing but blanks: such lines are not events and not errors.
bool IsBlankLine(std::string_view line);

// What a translator threw, as the output shows it: its dynamic type, its code (for the
// product's exceptions) and its message; an exception of a type that says nothing about itself
// has only the type "unknown".
struct ThrownError {
  std::string type;
  std::optional<std::int32_t> code;
  std::optional<std::string> message;
};
ThrownError DescribeThrown(const std::exception& failure);
ThrownError DescribeUnknownThrown();

// What the two translators answered for the event of one input line. A translator that was not
// asked (no analytics translator could be made) leaves its members out of the line.
struct EventAnswers {
  std::uint64_t line_number = 0;
  bool analytics_asked = false;
  std::string hit;  // empty: the analytics translator does not translate the event
  std::optional<ThrownError> hit_exception;
  bool telemetry_asked = false;
  event_manager::TranslationResult result;
  std::optional<ThrownError> exception;
};

// The output line, without its line break: "line", then "hit" (the hit, or null) or
// "hit_exception", then "status" with "event" for a translated event, or "exception".
std::string OutputLine(const EventAnswers& answers);

}  // namespace vtx::host
