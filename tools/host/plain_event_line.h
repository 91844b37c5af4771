#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "host_event.h"

namespace vtx::host {

// The event of a line in the plain form nearly every line takes, read in one pass without the
// JSON library's document: one object of "group", "subgroup", "id" (integers), "source" (a text)
// and "parameters" (an object of texts, integers and objects of "kind", "text" and "number"),
// each member at most once, texts without escapes
// or control characters, integers without fraction or exponent, JSON's blanks between the
// tokens. Null for any other line, which ParseEventLine then reads with the library, so that
// what is wrong with a line is said as before; for a plain line the event is the one
// ParseEventLine makes of it.
std::shared_ptr<HostEvent> ParsePlainEventLine(std::string_view line, std::uint64_t line_number,
                                               std::int64_t timestamp);

}  // namespace vtx::host
