#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gamification/translation_result.h>

#include "thrown_error.h"

// The translate command's output format, JSON Lines (README, "Translating events"), a line per
// input line (event_line_reader.h):
//
//   {"line":1,"hit":"v=1&tid=UA-...&ea=ClientUpdate&...&cd13=2.1","status":1,"event":{"path":[1,3],"origin":{"group":1,"subgroup":1,"id":13,
//         "sequence":1},"fields":{"new":"2.1","odd":{"kind":3,"text":"x","number":7},"previous":5}}}
//   {"line":2,"hit":null,"status":-1}
//   {"line":3,"hit":null,"exception":{"type":"class vtx::exceptions::error","code":126,"message":"Module load
//   failed."}}

namespace vtx::host {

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

// A line's text, written into storage kept from one line to the next: once the storage has grown
// to the longest line, writing a line allocates nothing and clears nothing.
class LineText {
 public:
  [[nodiscard]] std::string_view text() const { return {storage_.data(), size_}; }
  void Clear() { size_ = 0; }
  void Assign(std::string_view text);

  // Room for `count` more bytes at the end; Grow passes the bytes written there.
  char* Room(std::size_t count) {
    if (storage_.size() - size_ < count) Enlarge(count);
    return storage_.data() + size_;
  }
  void Grow(std::size_t count) { size_ += count; }
  void Append(std::string_view bytes);

 private:
  void Enlarge(std::size_t count);

  // Its whole size is room; the text is its first size_ bytes.
  std::string storage_;
  std::size_t size_ = 0;
};

// The output line, without its line break: "line", then "hit" (the hit, or null) or
// "hit_exception", then "status" with "event" for a translated event, or "exception".
std::string OutputLine(const EventAnswers& answers);
// The same into `line`, replacing what it held.
void OutputLine(const EventAnswers& answers, LineText& line);

}  // namespace vtx::host
