#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "host_event.h"

// The translate command's input format, JSON Lines (README, "Translating events"); its output
// is output_line.h's:
//
//   {"group":1,"subgroup":1,"id":13,"source":"updater","parameters":{"new":"2.1","previous":5,
//    "odd":{"kind":3,"text":"x","number":7}}}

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

}  // namespace vtx::host
