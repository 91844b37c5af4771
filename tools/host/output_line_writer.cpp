#include "output_line_writer.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "frame/text_conversion.h"
#include "json_plain_bytes.h"
#include "platform/portable/hex_digits.h"
#include "utf16_well_formed.h"
#include "utf8_sequence.h"

namespace vtx::host {
namespace {

class LineWriter {
 public:
  void Raw(std::string_view text) { line_.append(text); }

  template <class Integer>
  void Number(Integer number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line_.append(digits, end);
  }

  // `text` quoted: the quote, the backslash and the controls escaped, the short forms where JSON
  // has them and \u00xx otherwise; everything else as it is. False when it is not UTF-8.
  [[nodiscard]] bool Text(std::string_view text) {
    line_ += '"';
    std::size_t run = 0;  // the start of the bytes not yet appended
    std::size_t i = 0;
    while (i < text.size()) {
      if (const std::size_t plain = PlainJsonPrefix(text.data() + i, text.size() - i); plain != 0) {
        i += plain;
        if (i == text.size()) break;
      }
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x80) {
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) return false;
        i += length;
        continue;
      }
      if (byte >= 0x20 && byte != '"' && byte != '\\') {
        ++i;
        continue;
      }
      line_.append(text.data() + run, i - run);
      AppendEscaped(byte);
      run = ++i;
    }
    line_.append(text.data() + run, text.size() - run);
    line_ += '"';
    return true;
  }

  // A UTF-16 text, quoted as Text quotes its UTF-8: ASCII straight from its units, anything else
  // converted first.
  [[nodiscard]] bool WideText(std::u16string_view text) {
    for (const char16_t unit : text)
      if (unit >= 0x80) return Text(to_narrow(text));
    line_ += '"';
    for (const char16_t unit : text) {
      const auto byte = static_cast<unsigned char>(unit);
      if (byte >= 0x20 && byte != '"' && byte != '\\')
        line_ += static_cast<char>(byte);
      else
        AppendEscaped(byte);
    }
    line_ += '"';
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
    for (const auto& entry : fields)
      if (!IsWellFormedUtf16(entry.first)) return false;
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
    for (const auto& [name, field] : fields) {
      if (!first) Raw(",");
      first = false;
      if (!WideText(name)) return false;
      Raw(":");
      if (!Field(field)) return false;
    }
    Raw("}}");
    return true;
  }

  std::string& line() { return line_; }

 private:
  // An ASCII byte that JSON escapes: the quote, the backslash, a control.
  void AppendEscaped(unsigned char byte) {
    static constexpr auto& kHex = platform::portable::kLowerHexDigits;
    switch (byte) {
      case '"': line_ += "\\\""; break;
      case '\\': line_ += "\\\\"; break;
      case '\b': line_ += "\\b"; break;
      case '\f': line_ += "\\f"; break;
      case '\n': line_ += "\\n"; break;
      case '\r': line_ += "\\r"; break;
      case '\t': line_ += "\\t"; break;
      default:
        line_ += "\\u00";
        line_ += kHex[byte >> 4];
        line_ += kHex[byte & 0xF];
        break;
    }
  }

  std::string line_;
};

}  // namespace

std::optional<std::string> WriteOutputLineDirectly(const EventAnswers& answers) {
  LineWriter out;
  out.line().reserve(256 + answers.hit.size());
  out.Raw("{\"line\":");
  out.Number(answers.line_number);
  if (answers.analytics_asked) {
    if (answers.hit_exception) {
      out.Raw(",\"hit_exception\":");
      if (!out.Thrown(*answers.hit_exception)) return std::nullopt;
    } else if (answers.hit.empty()) {
      out.Raw(",\"hit\":null");
    } else {
      out.Raw(",\"hit\":");
      if (!out.Text(answers.hit)) return std::nullopt;
    }
  }
  if (answers.telemetry_asked) {
    if (answers.exception) {
      out.Raw(",\"exception\":");
      if (!out.Thrown(*answers.exception)) return std::nullopt;
    } else {
      out.Raw(",\"status\":");
      out.Number(answers.result.status);
      if (answers.result.event) {
        out.Raw(",\"event\":");
        if (!out.Event(*answers.result.event)) return std::nullopt;
      }
    }
  }
  out.Raw("}");
  return std::move(out.line());
}

}  // namespace vtx::host
