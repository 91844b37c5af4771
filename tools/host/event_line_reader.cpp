#include "event_line_reader.h"

#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/text_conversion.h"
#include "plain_event_line.h"
#include "quoted_text.h"

namespace vtx::host {
namespace {

using nlohmann::json;

// An event is an object of parameters of objects: nothing needs more, and a limit keeps a hostile
// line from nesting its way through the stack.
constexpr int kMaxDepth = 4;

[[noreturn]] void Malformed(const std::string& why) { throw MalformedLine(why); }

// The JSON library's message without its internal id ("[json.exception.parse_error.101] ") and,
// for a parse error, without the line, which is always the first of the one line it is given:
// "column 5: syntax error while parsing value - invalid literal; last read: 'x'".
std::string LibraryMessage(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    const std::size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  constexpr std::string_view kParseError = "parse error";
  if (what.starts_with(kParseError)) {
    what.remove_prefix(kParseError.size());
    constexpr std::string_view kFirstLine = " at line 1, ";
    if (what.starts_with(kFirstLine))
      what.remove_prefix(kFirstLine.size());
    else if (what.starts_with(": "))
      what.remove_prefix(2);
  }
  return tools::EscapedForMessage(what);
}

// A name from the line, for a message: quoted, escaped and shortened.
std::string Name(const std::string& name) { return tools::QuotedForMessage(name); }

// The parser keeps the last of two equal members; a line that says two things about one member
// is refused instead. While parsing, each open object counts the names it was given: the object
// that closes with fewer members than that held a name twice. Only then is the line read again
// to name the first such member, so a line of many members costs no set of their names.
class DuplicateCount {
 public:
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    if (depth > kMaxDepth) throw MalformedLine("nested too deeply");
    switch (event) {
      case json::parse_event_t::object_start: names_.push_back(0); break;
      case json::parse_event_t::key: ++names_.back(); break;
      case json::parse_event_t::object_end:
        if (parsed.size() != names_.back()) found_ = true;
        names_.pop_back();
        break;
      default: break;
    }
    return true;
  }

  [[nodiscard]] bool found() const { return found_; }

 private:
  std::vector<std::size_t> names_;
  bool found_ = false;
};

// The second reading of a line with a twin, or of a line refused otherwise: one set of names per
// open object, so that what comes first in the line is what the message says.
class DuplicateName {
 public:
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    if (depth > kMaxDepth) throw MalformedLine("nested too deeply");
    switch (event) {
      case json::parse_event_t::object_start: open_.emplace_back(); break;
      case json::parse_event_t::object_end: open_.pop_back(); break;
      case json::parse_event_t::key:
        if (!open_.back().insert(parsed.get_ref<const std::string&>()).second)
          Malformed("member " + Name(parsed.get_ref<const std::string&>()) + " given twice");
        break;
      default: break;
    }
    return true;
  }

 private:
  std::vector<std::unordered_set<std::string>> open_;
};

// Throws MalformedLine naming the first member of `line` given twice in its object, or saying
// that it nests too deeply, if either comes before the line ends or turns out not to be JSON.
void RefuseTwin(std::string_view line) {
  try {
    [[maybe_unused]] const json twin_free = json::parse(line.begin(), line.end(), DuplicateName());
  } catch (const json::exception&) {
    // The first reading reports what is wrong with the line itself.
  }
}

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

event_manager::EventParameter ParameterOf(const json& value, const std::string& name) {
  using event_manager::EventParameter;
  if (value.is_string()) return {EventParameter::kText, TextMember(value, name), 0};
  if (value.is_number_integer()) return {EventParameter::kNumber, {}, IntegerMember<std::int64_t>(value, name)};
  if (!value.is_object()) Malformed("parameter " + Name(name) + " must be a string, an integer or an object");
  EventParameter parameter;
  bool has_kind = false;
  for (const auto& [member, member_value] : value.items()) {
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

// The line as the library reads it: a JSON object without a member given twice. Throws
// MalformedLine.
json ParsedObject(std::string_view line) {
  // The parser would stop at a NUL and take what comes before it for the whole line.
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos)
    Malformed("a NUL byte at column " + std::to_string(nul + 1));
  json document;
  DuplicateCount duplicates;
  try {
    // The parser copies its callback; the copy's count comes back through the reference.
    document = json::parse(line.begin(), line.end(), std::ref(duplicates));
  } catch (const MalformedLine&) {
    // Nested too deeply; a twin before that point is what the line said wrong first.
    RefuseTwin(line);
    throw;
  } catch (const json::parse_error& failure) {
    // A twin before the fault is what the line said first.
    RefuseTwin(line);
    Malformed("not JSON: " + LibraryMessage(failure.what()));
  } catch (const json::out_of_range& failure) {
    // A number beyond what a double holds (1e400).
    RefuseTwin(line);
    Malformed("a number out of range: " + LibraryMessage(failure.what()));
  }
  if (duplicates.found()) {
    RefuseTwin(line);
    Malformed("a member given twice");  // not reached: the second reading names it
  }
  if (!document.is_object()) Malformed("an event must be a JSON object");
  return document;
}

}  // namespace

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::shared_ptr<HostEvent> ParseEventLine(std::string_view line, std::uint64_t line_number, std::int64_t timestamp) {
  // Nearly every line is plain and read in one pass; the others are the library's.
  if (std::shared_ptr<HostEvent> plain = ParsePlainEventLine(line, line_number, timestamp)) return plain;
  const json document = ParsedObject(line);

  HostEventData data;
  data.sequence_number = line_number;
  data.source_name = kDefaultSourceName;
  data.timestamp = timestamp;
  bool has_group = false, has_subgroup = false, has_id = false;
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
      // The names come distinct and in order (UTF-8's, which is UTF-16's but for characters
      // beyond U+FFFF), so each lands at the end without a search; the hint is only a hint.
      for (const auto& [name, parameter] : value.items())
        data.parameters.emplace_hint(data.parameters.end(), to_wide(name), ParameterOf(parameter, name));
    } else {
      Malformed("unknown member " + Name(member));
    }
  }
  if (!has_group) Malformed("no \"group\"");
  if (!has_subgroup) Malformed("no \"subgroup\"");
  if (!has_id) Malformed("no \"id\"");
  return std::make_shared<HostEvent>(std::move(data));
}

}  // namespace vtx::host
