// registry.reg as the registry editor exports it: UTF-16 little-endian with its byte-order
// mark, lines ending in CR LF, each key the module opened with the values it read from it.

#include <cstdio>
#include <string>

#include "machine_files.h"
#include "platform/emulated/reg_file.h"
#include "platform/registry_port.h"

namespace vtx::inspect::capture {
namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
// Bytes of a hexadecimal list per line, as the registry editor wraps them.
constexpr std::size_t kBytesPerLine = 25;

std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted = u"\"";
  for (const char16_t c : text) {
    if (c == u'\\' || c == u'"') quoted += u'\\';
    quoted += c;
  }
  return quoted + u"\"";
}

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The text of a REG_SZ that has the plain form: well-formed UTF-16, one NUL at its end and
// none before.
bool PlainText(const RegistryValue& value, std::u16string& text) {
  if (value.type != platform::kRegSz || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
  text.clear();
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
    text += static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
  if (text.back() != u'\0') return false;
  text.pop_back();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\0' || c == u'\r' || c == u'\n') return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::u16string Data(const RegistryValue& value, std::size_t name_width) {
  std::u16string text;
  if (PlainText(value, text)) return Quoted(text);
  char number[32];
  if (value.type == platform::kRegDword && value.data.size() == 4) {
    const std::uint32_t dword =
        static_cast<std::uint32_t>(value.data[0]) | static_cast<std::uint32_t>(value.data[1]) << 8 |
        static_cast<std::uint32_t>(value.data[2]) << 16 | static_cast<std::uint32_t>(value.data[3]) << 24;
    std::snprintf(number, sizeof number, "dword:%08x", static_cast<unsigned>(dword));
    return Ascii(number);
  }
  if (value.type == platform::kRegBinary) {
    text = u"hex:";
  } else {
    std::snprintf(number, sizeof number, "hex(%x):", static_cast<unsigned>(value.type));
    text = Ascii(number);
  }
  std::size_t on_line = (name_width + text.size()) / 3;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(number, sizeof number, "%02x", static_cast<unsigned>(value.data[i]));
    text += Ascii(number);
    if (i + 1 == value.data.size()) break;
    text += u',';
    if (++on_line >= kBytesPerLine) {
      text += u"\\";
      text += kLineEnd;
      text += u"  ";
      on_line = 0;
    }
  }
  return text;
}

}  // namespace

std::vector<MachineFile> RegistryFiles(const Recording& recording) {
  if (recording.registry.empty()) return {};
  std::u16string text(platform::emulated::kRegFileHeader);
  text += kLineEnd;
  for (const auto& [index, key] : recording.registry) {
    text += kLineEnd;
    text += u"[" + key.path + u"]";
    text += kLineEnd;
    for (const auto& [name, value] : key.values) {
      const std::u16string head = value.name.empty() ? std::u16string(u"@") : Quoted(value.name);
      text += head + u"=" + Data(value, head.size() + 1);
      text += kLineEnd;
    }
  }
  MachineFile file{"registry.reg", false, {0xFF, 0xFE}};
  for (const char16_t c : text) {
    file.bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    file.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return {file};
}

}  // namespace vtx::inspect::capture
