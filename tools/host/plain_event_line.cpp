#include "plain_event_line.h"

#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "event_line_reader.h"
#include "frame/text_conversion.h"
#include "utf8_sequence.h"

namespace vtx::host {
namespace {

using event_manager::EventParameter;

// ASCII that a text holds as it is: no control, no quote, no backslash.
constexpr auto kPlainTextByte = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return table;
}();

// A cursor over the line; every reading answers false (or nothing) when the line leaves the
// plain form.
class PlainReader {
 public:
  explicit PlainReader(std::string_view line) : line_(line) {}

  void SkipBlanks() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\n' || line_[at_] == '\r'))
      ++at_;
  }

  // The next character after blanks is `c`, and is passed.
  bool Take(char c) {
    SkipBlanks();
    if (at_ == line_.size() || line_[at_] != c) return false;
    ++at_;
    return true;
  }

  [[nodiscard]] bool AtEnd() {
    SkipBlanks();
    return at_ == line_.size();
  }

  [[nodiscard]] char Peek() {
    SkipBlanks();
    return at_ < line_.size() ? line_[at_] : '\0';
  }

  // A text without escapes or controls, in well-formed UTF-8. `ascii`, when given, says whether
  // every byte of it is ASCII.
  std::optional<std::string_view> Text(bool* ascii = nullptr) {
    if (!Take('"')) return std::nullopt;
    const std::size_t start = at_;
    bool only_ascii = true;
    while (at_ < line_.size()) {
      // The plain ASCII bytes, nearly all of a text, each with one look in a table.
      while (at_ < line_.size() && kPlainTextByte[static_cast<unsigned char>(line_[at_])]) ++at_;
      if (at_ == line_.size()) break;
      const auto byte = static_cast<unsigned char>(line_[at_]);
      if (byte == '"') {
        if (ascii != nullptr) *ascii = only_ascii;
        return line_.substr(start, at_++ - start);
      }
      if (byte < 0x20 || byte == '\\') return std::nullopt;
      if (byte < 0x80) {
        ++at_;
        continue;
      }
      const std::size_t length = Utf8SequenceLength(line_.substr(at_));
      if (length == 0) return std::nullopt;
      only_ascii = false;
      at_ += length;
    }
    return std::nullopt;
  }

  // An integer in `Integer`'s range: an optional minus, then 0 or digits without a leading zero.
  template <class Integer>
  std::optional<Integer> Number() {
    SkipBlanks();
    const std::size_t start = at_;
    if (at_ < line_.size() && line_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '9') ++at_;
    if (at_ == digits || (line_[digits] == '0' && at_ - digits > 1)) return std::nullopt;
    // "-0" is an integer to the library too, but rare enough to leave to it.
    if (line_[digits] == '0' && digits != start) return std::nullopt;
    // A fraction or an exponent makes it no integer.
    if (at_ < line_.size() && (line_[at_] == '.' || line_[at_] == 'e' || line_[at_] == 'E')) return std::nullopt;
    Integer value = 0;
    const auto [end, error] = std::from_chars(line_.data() + start, line_.data() + at_, value);
    if (error != std::errc() || end != line_.data() + at_) return std::nullopt;
    return value;
  }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
};

// The text in UTF-16. An ASCII text, nearly every one an event line holds, widens unit by unit;
// the conversion would read it twice (its size, then its units) and clear the result first.
std::u16string Widened(std::string_view text, bool ascii) {
  if (!ascii) return to_wide(text);
  return std::u16string(text.begin(), text.end());
}

// A parameter given as an object, its opening brace already read: "kind" (required), "text" and
// "number", each at most once.
bool ReadParameterObject(PlainReader& in, EventParameter& parameter) {
  bool has_kind = false, has_text = false, has_number = false;
  if (in.Take('}')) return false;  // no "kind"
  do {
    const std::optional<std::string_view> member = in.Text();
    if (!member || !in.Take(':')) return false;
    if (*member == "kind" && !has_kind) {
      const std::optional<std::int32_t> kind = in.Number<std::int32_t>();
      if (!kind) return false;
      parameter.kind = *kind;
      has_kind = true;
    } else if (*member == "text" && !has_text) {
      bool ascii = false;
      const std::optional<std::string_view> text = in.Text(&ascii);
      if (!text) return false;
      parameter.text = Widened(*text, ascii);
      has_text = true;
    } else if (*member == "number" && !has_number) {
      const std::optional<std::int64_t> number = in.Number<std::int64_t>();
      if (!number) return false;
      parameter.number = *number;
      has_number = true;
    } else {
      return false;
    }
  } while (in.Take(','));
  return has_kind && in.Take('}');
}

// The parameters object, its opening brace already read.
bool ReadParameters(PlainReader& in, event_manager::EventParameters& parameters) {
  if (in.Take('}')) return true;
  auto last = parameters.end();
  do {
    bool name_ascii = false;
    const std::optional<std::string_view> name = in.Text(&name_ascii);
    if (!name || !in.Take(':')) return false;
    EventParameter parameter;
    if (in.Peek() == '"') {
      bool ascii = false;
      const std::optional<std::string_view> text = in.Text(&ascii);
      if (!text) return false;
      parameter = {EventParameter::kText, Widened(*text, ascii), 0};
    } else if (in.Take('{')) {
      if (!ReadParameterObject(in, parameter)) return false;
    } else {
      const std::optional<std::int64_t> number = in.Number<std::int64_t>();
      if (!number) return false;
      parameter = {EventParameter::kNumber, {}, *number};
    }
    // Each name is tried first right after the one before it, where a line whose names come in
    // order (or in runs of it) puts it: two comparisons with names just placed, rather than a
    // search from the root that, in a map of many, misses the cache at every level. A name
    // given twice is the library's to report.
    const std::size_t count = parameters.size();
    last = parameters.emplace_hint(count == 0 ? parameters.end() : std::next(last), Widened(*name, name_ascii),
                                   std::move(parameter));
    if (parameters.size() == count) return false;
  } while (in.Take(','));
  return in.Take('}');
}

}  // namespace

std::shared_ptr<HostEvent> ParsePlainEventLine(std::string_view line, std::uint64_t line_number,
                                               std::int64_t timestamp) {
  PlainReader in(line);
  if (!in.Take('{')) return nullptr;
  HostEventData data;
  data.sequence_number = line_number;
  data.timestamp = timestamp;
  bool has_group = false, has_subgroup = false, has_id = false, has_source = false, has_parameters = false;
  if (in.Take('}')) return nullptr;  // no "group": the library's to report
  do {
    const std::optional<std::string_view> member = in.Text();
    if (!member || !in.Take(':')) return nullptr;
    const auto kind_member = [&](bool& seen, std::int32_t& value) {
      if (seen) return false;
      seen = true;
      const std::optional<std::int32_t> number = in.Number<std::int32_t>();
      if (number) value = *number;
      return number.has_value();
    };
    if (*member == "group") {
      if (!kind_member(has_group, data.kind.group)) return nullptr;
    } else if (*member == "subgroup") {
      if (!kind_member(has_subgroup, data.kind.subgroup)) return nullptr;
    } else if (*member == "id") {
      if (!kind_member(has_id, data.kind.id)) return nullptr;
    } else if (*member == "source") {
      bool ascii = false;
      const std::optional<std::string_view> source = has_source ? std::nullopt : in.Text(&ascii);
      if (!source) return nullptr;
      has_source = true;
      data.source_name = Widened(*source, ascii);
    } else if (*member == "parameters") {
      if (has_parameters || !in.Take('{') || !ReadParameters(in, data.parameters)) return nullptr;
      has_parameters = true;
    } else {
      return nullptr;
    }
  } while (in.Take(','));
  if (!in.Take('}') || !in.AtEnd()) return nullptr;
  if (!has_group || !has_subgroup || !has_id) return nullptr;
  if (!has_source) data.source_name = kDefaultSourceName;
  return std::make_shared<HostEvent>(std::move(data));
}

}  // namespace vtx::host
