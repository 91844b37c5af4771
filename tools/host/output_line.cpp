#include "output_line.h"

#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "frame/text_conversion.h"
#include "output_line_writer.h"
#include "utf16_well_formed.h"

namespace vtx::host {
namespace {

using nlohmann::ordered_json;

ordered_json FieldJson(const zorbel_client::EventField& field) {
  if (field.kind == zorbel_client::EventField::kText) return to_narrow(field.text);
  if (field.kind == zorbel_client::EventField::kNumber) return field.number;
  return ordered_json{{"kind", field.kind}, {"text", to_narrow(field.text)}, {"number", field.number}};
}

// The fields in the library's order. An ordered object finds a member by walking all before it,
// which made an event of many parameters cost the square of their number; the names of a map
// are distinct, so each is appended at the end. Only when a name would not survive the
// conversion (a lone surrogate becomes U+FFFD, and two names may become one) does the ordered
// lookup place them, as it always has: the later value in the earlier place.
ordered_json FieldsJson(const zorbel_client::EventFields& event_fields) {
  ordered_json fields = ordered_json::object();
  bool distinct = true;
  for (const auto& entry : event_fields) distinct = distinct && IsWellFormedUtf16(entry.first);
  if (!distinct) {
    for (const auto& [name, field] : event_fields) fields[to_narrow(name)] = FieldJson(field);
    return fields;
  }
  auto& members = static_cast<ordered_json::object_t::Container&>(fields.get_ref<ordered_json::object_t&>());
  members.reserve(event_fields.size());
  for (const auto& [name, field] : event_fields) members.emplace_back(to_narrow(name), FieldJson(field));
  return fields;
}

ordered_json EventJson(const zorbel_client::IZorbelEvent& event) {
  const zorbel_client::EventOrigin origin = event.GetOrigin();
  ordered_json fields = FieldsJson(event.GetFields());
  return ordered_json{{"path", event.GetPath()},
                      {"origin",
                       {{"group", origin.group},
                        {"subgroup", origin.subgroup},
                        {"id", origin.id},
                        {"sequence", origin.sequence_number}}},
                      {"fields", std::move(fields)}};
}

std::string Dump(const ordered_json& line) {
  // Texts come from UTF-16 conversions that never leave ill-formed UTF-8; replace rather than
  // throw should one slip through.
  return line.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json ThrownJson(const ThrownError& thrown) {
  ordered_json exception{{"type", thrown.type}};
  if (thrown.code) exception["code"] = *thrown.code;
  if (thrown.message) exception["message"] = *thrown.message;
  return exception;
}

}  // namespace

void LineText::Assign(std::string_view text) {
  Clear();
  Append(text);
}

void LineText::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Grow(bytes.size());
}

void LineText::Enlarge(std::size_t count) {
  // Doubling, so that a line of many pieces grows its storage a few times, not once a piece.
  const std::size_t needed = size_ + count;
  storage_.resize(needed > 2 * storage_.size() ? needed : 2 * storage_.size());
}

void OutputLine(const EventAnswers& answers, LineText& line) {
  // The usual line is written straight; the library writes what needs its replacements.
  if (WriteOutputLineDirectly(answers, line)) return;
  ordered_json json{{"line", answers.line_number}};
  if (answers.analytics_asked) {
    if (answers.hit_exception)
      json["hit_exception"] = ThrownJson(*answers.hit_exception);
    else
      json["hit"] = answers.hit.empty() ? ordered_json() : ordered_json(answers.hit);
  }
  if (answers.telemetry_asked) {
    if (answers.exception) {
      json["exception"] = ThrownJson(*answers.exception);
    } else {
      json["status"] = answers.result.status;
      if (answers.result.event) json["event"] = EventJson(*answers.result.event);
    }
  }
  line.Assign(Dump(json));
}

std::string OutputLine(const EventAnswers& answers) {
  LineText line;
  OutputLine(answers, line);
  return std::string(line.text());
}

}  // namespace vtx::host
