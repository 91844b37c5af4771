#include "output_line_writer.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/text_conversion.h"
#include "json_plain_bytes.h"
#include "platform/portable/hex_digits.h"
#include "utf16_well_formed.h"
#include "utf8_sequence.h"

namespace vtx::host {
namespace {

// Every piece asks for room for its worst case once and is written through a pointer: a line is
// some thirty pieces, and an append per piece, each checking the size and the room again, was a
// third of the line's cost.
class LineWriter {
 public:
  explicit LineWriter(LineText& line) : line_(line) {}

  template <std::size_t N>
  void Raw(const char (&text)[N]) {
    std::memcpy(line_.Room(N - 1), text, N - 1);
    line_.Grow(N - 1);
  }

  template <class Integer>
  void Number(Integer number) {
    // 20 digits and a sign hold every 64-bit integer.
    char* const at = line_.Room(24);
    line_.Grow(static_cast<std::size_t>(std::to_chars(at, at + 24, number).ptr - at));
  }

  // `text` quoted: the quote, the backslash and the controls escaped, the short forms where JSON
  // has them and \u00xx otherwise; everything else as it is. False when it is not UTF-8.
  [[nodiscard]] bool Text(std::string_view text) {
    // Each byte becomes at most six ("\u001f"), and the quotes.
    char* const begin = line_.Room(text.size() * kMostEscapedBytes + 2);
    char* out = begin;
    *out++ = '"';
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t plain = PlainJsonPrefix(text.data() + i, text.size() - i);
      std::memcpy(out, text.data() + i, plain);
      out += plain;
      i += plain;
      if (i == text.size()) break;
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x80) {
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) return false;
        std::memcpy(out, text.data() + i, length);
        out += length;
        i += length;
      } else {
        out = Escaped(byte, out);
        ++i;
      }
    }
    *out++ = '"';
    line_.Grow(static_cast<std::size_t>(out - begin));
    return true;
  }

  // A UTF-16 text, quoted as Text quotes its UTF-8: ASCII straight from its units, anything else
  // converted first.
  [[nodiscard]] bool WideText(std::u16string_view text) {
    for (const char16_t unit : text)
      if (unit >= 0x80) return Text(to_narrow(text));
    char* const begin = line_.Room(text.size() * kMostEscapedBytes + 2);
    char* out = begin;
    *out++ = '"';
    for (const char16_t unit : text) out = Escaped(static_cast<unsigned char>(unit), out);
    *out++ = '"';
    line_.Grow(static_cast<std::size_t>(out - begin));
    return true;
  }

  [[nodiscard]] bool Thrown(const ThrownError& thrown) {
    Raw("{\"type\":");
    if (!Text(thrown.type)) return false;
    if (thrown.code) {
      Raw(",\"code\":");
      Number(*thrown.code);
    }
    if (thrown.message) {
      Raw(",\"message\":");
      if (!Text(*thrown.message)) return false;
    }
    Raw("}");
    return true;
  }

  [[nodiscard]] bool Field(const zorbel_client::EventField& field) {
    if (field.kind == zorbel_client::EventField::kText) return WideText(field.text);
    if (field.kind == zorbel_client::EventField::kNumber) {
      Number(field.number);
      return true;
    }
    Raw("{\"kind\":");
    Number(field.kind);
    Raw(",\"text\":");
    if (!WideText(field.text)) return false;
    Raw(",\"number\":");
    Number(field.number);
    Raw("}");
    return true;
  }

  [[nodiscard]] bool Event(const zorbel_client::IZorbelEvent& event) {
    const zorbel_client::EventOrigin origin = event.GetOrigin();
    const zorbel_client::EventFields& fields = event.GetFields();
    Raw("{\"path\":[");
    bool first = true;
    for (const std::int32_t step : event.GetPath()) {
      if (!first) Raw(",");
      first = false;
      Number(step);
    }
    Raw("],\"origin\":{\"group\":");
    Number(origin.group);
    Raw(",\"subgroup\":");
    Number(origin.subgroup);
    Raw(",\"id\":");
    Number(origin.id);
    Raw(",\"sequence\":");
    Number(origin.sequence_number);
    Raw("},\"fields\":{");
    first = true;
    // One walk over the fields: a name that is not well-formed UTF-16 gives the whole line up
    // where it stands, as a look at every name first did, without a second walk over a map that
    // may be far larger than the cache.
    for (const auto& [name, field] : fields) {
      if (!first) Raw(",");
      first = false;
      if (!IsWellFormedUtf16(name) || !WideText(name)) return false;
      Raw(":");
      if (!Field(field)) return false;
    }
    Raw("}}");
    return true;
  }

 private:
  static constexpr std::size_t kMostEscapedBytes = 6;

  // An ASCII byte (or the low byte of a unit below 0x80) at `out` as JSON writes it: as it is,
  // or escaped if it is the quote, the backslash or a control. Answers the end of what it wrote.
  static char* Escaped(unsigned char byte, char* out) {
    static constexpr auto& kHex = platform::portable::kLowerHexDigits;
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      *out = static_cast<char>(byte);
      return out + 1;
    }
    const auto pair = [out](char second) {
      out[0] = '\\';
      out[1] = second;
      return out + 2;
    };
    switch (byte) {
      case '"': return pair('"');
      case '\\': return pair('\\');
      case '\b': return pair('b');
      case '\f': return pair('f');
      case '\n': return pair('n');
      case '\r': return pair('r');
      case '\t': return pair('t');
      default:
        std::memcpy(out, "\\u00", 4);
        out[4] = kHex[byte >> 4];
        out[5] = kHex[byte & 0xF];
        return out + 6;
    }
  }

  LineText& line_;
};

}  // namespace

bool WriteOutputLineDirectly(const EventAnswers& answers, LineText& line) {
  line.Clear();
  LineWriter out(line);
  out.Raw("{\"line\":");
  out.Number(answers.line_number);
  if (answers.analytics_asked) {
    if (answers.hit_exception) {
      out.Raw(",\"hit_exception\":");
      if (!out.Thrown(*answers.hit_exception)) return false;
    } else if (answers.hit.empty()) {
      out.Raw(",\"hit\":null");
    } else {
      out.Raw(",\"hit\":");
      if (!out.Text(answers.hit)) return false;
    }
  }
  if (answers.telemetry_asked) {
    if (answers.exception) {
      out.Raw(",\"exception\":");
      if (!out.Thrown(*answers.exception)) return false;
    } else {
      out.Raw(",\"status\":");
      out.Number(answers.result.status);
      if (answers.result.event) {
        out.Raw(",\"event\":");
        if (!out.Event(*answers.result.event)) return false;
      }
    }
  }
  out.Raw("}");
  return true;
}

std::optional<std::string> WriteOutputLineDirectly(const EventAnswers& answers) {
  LineText line;
  if (!WriteOutputLineDirectly(answers, line)) return std::nullopt;
  return std::string(line.text());
}

}  // namespace vtx::host
