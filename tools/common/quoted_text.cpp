#include "quoted_text.h"

#include <cstdint>
#include <cstdio>

namespace vtx::tools {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, 0 when the bytes there are not one.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t least = 0;
  std::uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0)
    length = 2, least = 0x80, code = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0)
    length = 3, least = 0x800, code = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0)
    length = 4, least = 0x10000, code = lead & 0x07;
  else
    return 0;
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Whether a lone surrogate in the form of WideTextBytes starts at `at`: ED, then A0 to BF, then a
// continuation byte.
bool IsSurrogateForm(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  return at + 3 <= text.size() && byte(at) == 0xED && byte(at + 1) >= 0xA0 && byte(at + 1) <= 0xBF &&
         (byte(at + 2) & 0xC0) == 0x80;
}

void AppendHex(std::string& out, const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// Appends the escaped form of `text` up to `max_bytes` of it; answers whether all of it fit.
bool AppendEscaped(std::string& out, std::string_view text, std::size_t max_bytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = SequenceLength(text, at);
    const bool surrogate = length == 0 && IsSurrogateForm(text, at);
    const std::size_t taken = surrogate ? 3 : length == 0 ? 1 : length;
    if (at + taken > max_bytes) return false;
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (surrogate) {
      AppendHex(out, "<U+%04X>",
                0xD000u | ((static_cast<std::uint8_t>(text[at + 1]) & 0x3Fu) << 6) |
                    (static_cast<std::uint8_t>(text[at + 2]) & 0x3Fu));
    } else if (length == 0) {
      AppendHex(out, "<byte 0x%02X>", byte);
    } else if (length == 1) {
      switch (byte) {
        case '\t': out += "<TAB>"; break;
        case '\n': out += "<LF>"; break;
        case '\r': out += "<CR>"; break;
        default:
          if (byte < 0x20 || byte == 0x7F)
            AppendHex(out, "<0x%02X>", byte);
          else
            out += static_cast<char>(byte);
      }
    } else if (length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0) {
      AppendHex(out, "<U+%04X>", static_cast<std::uint8_t>(text[at + 1]));
    } else {
      out.append(text.substr(at, length));
    }
    at += taken;
  }
  return true;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string HexBytes(std::string_view text) {
  std::string out;
  out.reserve(2 * text.size());
  for (const char c : text) AppendHex(out, "%02X", static_cast<std::uint8_t>(c));
  return out;
}

std::string WideTextBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(static_cast<std::uint8_t>(byte)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00u);
    // A lone surrogate falls among the three-byte forms, as its value would.
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string ShownUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (IsSurrogateForm(text, at)) {
      out += "\xEF\xBF\xBD";
      at += 3;
    } else {
      out += text[at++];
    }
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  AppendEscaped(out, text, text.size());
  out += '"';
  return out;
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text, text.size());
  return out;
}

std::string QuotedForMessage(std::string_view text, std::size_t max_bytes) {
  std::string out(1, '"');
  const bool whole = AppendEscaped(out, text, max_bytes);
  if (whole) return out + '"';
  return out + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::string EscapedForMessage(std::string_view text, std::size_t max_bytes) {
  std::string out;
  if (!AppendEscaped(out, text, max_bytes)) out += "...";
  return out;
}

}  // namespace vtx::tools
