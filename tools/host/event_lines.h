#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host_event.h"
#include "translation/translation_result.h"

// The translate command's formats, JSON Lines both ways (README, "Translating events"):
//
//   in:  {"group":1,"subgroup":1,"id":13,"source":"updater","parameters":{"new":"2.1","previous":5,
//         "odd":{"kind":3,"text":"x","number":7}}}
//   out: {"line":1,"status":1,"event":{"path":[1,3],"origin":{"group":1,"subgroup":1,"id":13,
//         "sequence":1},"fields":{"new":"2.1","odd":{"kind":3,"text":"x","number":7},"previous":5}}}
//        {"line":2,"status":-1}
//        {"line":3,"exception":{"type":"class vtx::exceptions::error","code":126,"message":"Module load failed."}}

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

// The output line, without its line break, for the translator's answer to line `line_number`.
std::string ResultLine(std::uint64_t line_number, const event_manager::TranslationResult& result);

// The output line for an exception the translator threw: its dynamic type, code (for the
// product's exceptions) and message.
std::string ExceptionLine(std::uint64_t line_number, const std::exception& failure);
// The same for an exception of a type that says nothing about itself.
std::string UnknownExceptionLine(std::uint64_t line_number);

}  // namespace vtx::host
