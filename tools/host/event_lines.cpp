/*
 * Reads one JSON line into a HostEvent and writes the translators' answers as one JSON line. On
 * the way in, ParseEventLine parses with DuplicateCheck watching, then hands each member to
 * IntegerMember, TextMember or ParameterOf, which refuse bad values through Malformed. On the way
 * out, a caught exception is first reduced to a ThrownError, and OutputLine puts it or the answer
 * into an ordered object that Dump serialises. Input uses json, whose members come sorted by name;
 * output uses ordered_json, which keeps the order of insertion.
 */
#include "event_lines.h"

#include <limits>
#include <set>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include <gamification/exceptions.h>

#include "frame/text_conversion.h"
#include "frame/type_name.h"
#include "quoted_text.h"

namespace vtx::host {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// An event is an object of parameters of objects: nothing needs more, and a limit keeps a hostile
// line from nesting its way through the stack.
constexpr int kMaxDepth = 4;

[[noreturn]] void Malformed(const std::string& why) { throw MalformedLine(why); }

// A name from the line, for a message: quoted, escaped and shortened.
std::string Name(const std::string& name) { return tools::QuotedForMessage(name); }

// The parser keeps the last of two equal members; a line that says two things about one member
// is refused instead. One set of names per open object.
class DuplicateCheck {
 public:
  // Called by the parser at each event, while the line is still being read, so whichever fault
  // comes first in the line is the one reported. What it throws is a MalformedLine, not a JSON
  // exception, and so passes the handlers in ParseEventLine unchanged.
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    if (depth > kMaxDepth) throw MalformedLine("nested too deeply");
    switch (event) {
      case json::parse_event_t::object_start: open_.emplace_back(); break;
      case json::parse_event_t::object_end: open_.pop_back(); break;
      case json::parse_event_t::key:
        // At a key event `parsed` holds the name itself. The innermost open object is at the back,
        // so the same name in two different objects is no duplicate.
        if (!open_.back().insert(parsed.get_ref<const std::string&>()).second)
          Malformed("member " + Name(parsed.get_ref<const std::string&>()) + " given twice");
        break;
      default: break;
    }
    // True keeps the value; false would make the parser drop it from the document.
    return true;
  }

 private:
  std::vector<std::set<std::string>> open_;
};

// Converts without wrapping. The library stores a non-negative integer as unsigned and a negative
// one as signed, so each is compared in its own type. For a 32-bit member 2147483648 takes the
// first branch and is out of range, while -1 takes the second and passes. 1.0 and 1e2 are
// floating-point to the library and are refused as no integers.
template <class Integer>
Integer IntegerMember(const json& value, const std::string& name) {
  if (!value.is_number_integer()) Malformed(Name(name) + " must be an integer");
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<Integer>::max()))
      Malformed(Name(name) + " is out of range");
    return static_cast<Integer>(number);
  }
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max())
    Malformed(Name(name) + " is out of range");
  return static_cast<Integer>(number);
}

std::u16string TextMember(const json& value, const std::string& name) {
  if (!value.is_string()) Malformed(Name(name) + " must be a string");
  return to_wide(value.get_ref<const std::string&>());
}

// Accepts two short forms and one full form: "2.1" becomes a kText parameter with number 0, and 5
// a kNumber one with empty text. An object must give "kind", but may omit "text" or "number",
// which then keep the defaults of EventParameter.
event_manager::EventParameter ParameterOf(const json& value, const std::string& name) {
  using event_manager::EventParameter;
  if (value.is_string()) return {EventParameter::kText, TextMember(value, name), 0};
  if (value.is_number_integer()) return {EventParameter::kNumber, {}, IntegerMember<std::int64_t>(value, name)};
  if (!value.is_object()) Malformed("parameter " + Name(name) + " must be a string, an integer or an object");
  EventParameter parameter;
  bool has_kind = false;
  for (const auto& [member, member_value] : value.items()) {
    // Only for messages, so that a bad value is reported as "odd.kind" rather than just "kind".
    const std::string qualified = name + "." + member;
    if (member == "kind") {
      parameter.kind = IntegerMember<std::int32_t>(member_value, qualified);
      has_kind = true;
    } else if (member == "text") {
      parameter.text = TextMember(member_value, qualified);
    } else if (member == "number") {
      parameter.number = IntegerMember<std::int64_t>(member_value, qualified);
    } else {
      Malformed("parameter " + Name(name) + " has an unknown member " + Name(member));
    }
  }
  if (!has_kind) Malformed("parameter " + Name(name) + " has no \"kind\"");
  return parameter;
}

// The reverse of ParameterOf: text and number fields take the short form, and any other kind is
// written in full so that its kind is not lost.
ordered_json FieldJson(const zorbel_client::EventField& field) {
  if (field.kind == zorbel_client::EventField::kText) return to_narrow(field.text);
  if (field.kind == zorbel_client::EventField::kNumber) return field.number;
  return ordered_json{{"kind", field.kind}, {"text", to_narrow(field.text)}, {"number", field.number}};
}

ordered_json EventJson(const zorbel_client::IZorbelEvent& event) {
  const zorbel_client::EventOrigin origin = event.GetOrigin();
  // Starts as an explicit object, so an event without fields shows {} and not null.
  ordered_json fields = ordered_json::object();
  for (const auto& [name, field] : event.GetFields()) fields[to_narrow(name)] = FieldJson(field);
  return ordered_json{{"path", event.GetPath()},
                      {"origin",
                       {{"group", origin.group},
                        {"subgroup", origin.subgroup},
                        {"id", origin.id},
                        {"sequence", origin.sequence_number}}},
                      {"fields", std::move(fields)}};
}

// An indent of -1 keeps everything on one line, and line breaks inside strings are escaped, so one
// answer is one line of output.
std::string Dump(const ordered_json& line) {
  // Texts come from UTF-16 conversions that never leave ill-formed UTF-8; replace rather than
  // throw should one slip through.
  return line.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::shared_ptr<HostEvent> ParseEventLine(std::string_view line, std::uint64_t line_number, std::int64_t timestamp) {
  // The parser would stop at a NUL and take what comes before it for the whole line.
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos)
    Malformed("a NUL byte at column " + std::to_string(nul + 1));
  json document;
  try {
    // Assigned only when parsing succeeds. The parser works on its own copy of the checker, which
    // is enough because the checker reports by throwing.
    document = json::parse(line.begin(), line.end(), DuplicateCheck());
  } catch (const json::parse_error& failure) {
    Malformed("not JSON: " + tools::EscapedForMessage(failure.what()));
  } catch (const json::out_of_range& failure) {
    // A number beyond what a double holds (1e400).
    Malformed("a number out of range: " + tools::EscapedForMessage(failure.what()));
  }
  if (!document.is_object()) Malformed("an event must be a JSON object");

  HostEventData data;
  data.sequence_number = line_number;
  data.source_name = kDefaultSourceName;
  data.timestamp = timestamp;
  // The presence of each required member is tracked apart from its value, since 0 is a valid
  // number.
  bool has_group = false, has_subgroup = false, has_id = false;
  // Members come in name order, not line order, so of several bad ones the first by name is
  // reported. Missing members are looked for only after this loop.
  for (const auto& [member, value] : document.items()) {
    if (member == "group") {
      data.kind.group = IntegerMember<std::int32_t>(value, member);
      has_group = true;
    } else if (member == "subgroup") {
      data.kind.subgroup = IntegerMember<std::int32_t>(value, member);
      has_subgroup = true;
    } else if (member == "id") {
      data.kind.id = IntegerMember<std::int32_t>(value, member);
      has_id = true;
    } else if (member == "source") {
      data.source_name = TextMember(value, member);
    } else if (member == "parameters") {
      if (!value.is_object()) Malformed("\"parameters\" must be an object");
      for (const auto& [name, parameter] : value.items()) data.parameters[to_wide(name)] = ParameterOf(parameter, name);
    } else {
      Malformed("unknown member " + Name(member));
    }
  }
  if (!has_group) Malformed("no \"group\"");
  if (!has_subgroup) Malformed("no \"subgroup\"");
  if (!has_id) Malformed("no \"id\"");
  return std::make_shared<HostEvent>(std::move(data));
}

ThrownError DescribeThrown(const std::exception& failure) {
  // typeid on the reference yields the dynamic type, and the message is copied so that it outlives
  // the exception.
  ThrownError thrown{RttiTypeName(typeid(failure)), std::nullopt, std::string(failure.what())};
  // The pointer cast gives null for exceptions without that base, and then `code` stays empty.
  if (const auto* product = dynamic_cast<const exceptions::detail::base*>(&failure)) thrown.code = product->code();
  return thrown;
}

ThrownError DescribeUnknownThrown() { return ThrownError{"unknown", std::nullopt, std::nullopt}; }

namespace {

ordered_json ThrownJson(const ThrownError& thrown) {
  ordered_json exception{{"type", thrown.type}};
  if (thrown.code) exception["code"] = *thrown.code;
  // Goes in just as what() gave it; Dump replaces bytes that are not UTF-8.
  if (thrown.message) exception["message"] = *thrown.message;
  return exception;
}

}  // namespace

std::string OutputLine(const EventAnswers& answers) {
  ordered_json line{{"line", answers.line_number}};
  if (answers.analytics_asked) {
    // An exception takes the place of the hit. An empty hit is written as null, which keeps
    // "asked, but not translated" distinct from "not asked", where the member is absent.
    if (answers.hit_exception) line["hit_exception"] = ThrownJson(*answers.hit_exception);
    else line["hit"] = answers.hit.empty() ? ordered_json() : ordered_json(answers.hit);
  }
  if (answers.telemetry_asked) {
    if (answers.exception) {
      line["exception"] = ThrownJson(*answers.exception);
    } else {
      line["status"] = answers.result.status;
      // A status without an event leaves "event" out altogether, as in
      // {"line":2,"hit":null,"status":-1}.
      if (answers.result.event) line["event"] = EventJson(*answers.result.event);
    }
  }
  return Dump(line);
}

}  // namespace vtx::host
