#include "platform/emulated/format/registry_export.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_text.h"
#include "platform/portable/ascii_case.h"
#include "platform/portable/hex_digits.h"
#include "platform/portable/utf_strings.h"
#include "platform/registry_port.h"

namespace vtx::platform::emulated::format {
namespace {

constexpr char16_t kKeySeparator = u'\\';
constexpr char16_t kContinuation = u'\\';
constexpr std::u16string_view kDwordPrefix = u"dword:";
constexpr std::u16string_view kHexPrefix = u"hex";
constexpr char16_t kByteOrderMark = u'\uFEFF';

// Thrown inside the parser only; ParseRegFile turns it into its answer.
struct Malformed {
  std::size_t line;
  std::string reason;
};

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && portable::EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

using portable::HexDigit;

// Characters that show nothing, or move what follows, in a message: a line that holds one must
// not read like the line it resembles.
bool IsInvisible(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// Text of the file as a message shows it: UTF-8, with every invisible character by name (a tab
// as <TAB>, other controls as <0x1B>, the rest as <U+FEFF>); a pair of surrogates is one
// character and stays.
std::string Shown(std::u16string_view text) {
  std::string out;
  std::size_t plain = 0;  // the start of the text not yet written
  auto name = [&out](const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (!IsInvisible(c)) continue;
    out += portable::ToUtf8(text.substr(plain, i - plain));
    if (c == u'\t')
      out += "<TAB>";
    else if (c < 0x20 || c == 0x7F)
      name("<0x%02X>", c);
    else
      name("<U+%04X>", c);
    plain = i + 1;
  }
  out += portable::ToUtf8(text.substr(plain));
  return out;
}

// The header line, also where an export was appended to another: the appended file's
// byte-order mark then stands at the start of its header line.
bool IsHeader(std::u16string_view line) {
  line = TrimBlanks(line);
  if (!line.empty() && line.front() == kByteOrderMark) line = TrimBlanks(line.substr(1));
  return line == kRegFileHeader;
}

// Where a key line's path lies: its root and the names below it, each checked as Windows checks
// them. Nothing, and `reason` saying why, for a path no registry can hold.
struct KeyPlace {
  RootLocation root;
  std::vector<std::u16string_view> names;
};

std::optional<KeyPlace> PlaceOfKey(std::u16string_view path, std::string& reason) {
  const std::size_t first_separator = path.find(kKeySeparator);
  const std::u16string_view root_name = path.substr(0, first_separator);
  std::optional<RootLocation> root = RootLocationOfName(root_name);
  if (!root) {
    reason = "unknown root key \"" + Shown(root_name) + "\"";
    return std::nullopt;
  }
  KeyPlace place{std::move(*root), {}};
  if (first_separator == std::u16string_view::npos) return place;
  std::u16string_view rest = path.substr(first_separator + 1);
  for (;;) {
    const std::size_t separator = rest.find(kKeySeparator);
    const std::u16string_view name = rest.substr(0, separator);
    if (name.empty()) {
      reason = "empty key name in \"" + Shown(path) + "\"";
      return std::nullopt;
    }
    if (name.size() > kMaxKeyNameLength) {
      reason = "a key name longer than " + std::to_string(kMaxKeyNameLength) + " characters: \"" +
               Shown(name.substr(0, 32)) + "...\" (" + std::to_string(name.size()) + ")";
      return std::nullopt;
    }
    place.names.push_back(name);
    if (place.root.prefix.size() + place.names.size() > kMaxKeyDepth) {
      reason = "a key path deeper than " + std::to_string(kMaxKeyDepth) + " levels below its hive's root";
      return std::nullopt;
    }
    if (separator == std::u16string_view::npos) return place;
    rest = rest.substr(separator + 1);
  }
}

class Parser {
 public:
  Parser(std::vector<std::u16string_view> lines, RegistryExport& into) : lines_(std::move(lines)), into_(into) {}

  void Run() {
    if (lines_.empty() || !IsHeader(lines_[0]))
      Fail(1, "the first line must be \"" + portable::ToUtf8(kRegFileHeader) + "\"");
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      const std::u16string_view line = TrimBlanks(lines_[index_]);
      if (line.empty() || line.front() == u';') continue;
      if (IsHeader(line)) {
        // Exports written one after another (`type a.reg b.reg`): each starts anew, so a value
        // line before the next export's first key line is refused as in a file of its own.
        key_ = nullptr;
      } else if (line.front() == u'[') {
        OpenKey(line);
      } else if (line.front() == u'"' || line.front() == u'@') {
        Value(line);
      } else {
        Fail("expected a key line \"[...]\", a value line or a comment, found \"" + Shown(line) + "\"");
      }
    }
  }

 private:
  [[noreturn]] void Fail(std::size_t line, std::string reason) { throw Malformed{line, std::move(reason)}; }
  [[noreturn]] void Fail(std::string reason) { Fail(index_ + 1, std::move(reason)); }

  void OpenKey(std::u16string_view line) {
    if (line.back() != u']') Fail("a key line must end with \"]\"");
    const std::u16string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == u'-') Fail("deleting keys is not supported");
    std::string reason;
    if (!PlaceOfKey(path, reason)) Fail(reason);
    into_.keys.push_back({std::u16string(path), {}});
    key_ = &into_.keys.back();
  }

  // A quoted text starting at text[0] == '"'; answers it unescaped and removes it from `text`.
  std::u16string QuotedText(std::u16string_view& text) {
    std::u16string out;
    std::size_t i = 1;
    for (;;) {
      if (i >= text.size()) Fail("a quoted text is not closed");
      const char16_t c = text[i];
      if (c == u'"') break;
      if (c == u'\\') {
        if (i + 1 >= text.size()) Fail("a quoted text is not closed");
        const char16_t escaped = text[i + 1];
        if (escaped != u'\\' && escaped != u'"')
          Fail("unknown escape \"\\" + Shown(text.substr(i + 1, 1)) + "\" in a quoted text; write a backslash as \\\\");
        out += escaped;
        i += 2;
        continue;
      }
      out += c;
      ++i;
    }
    text.remove_prefix(i + 1);
    return out;
  }

  void Value(std::u16string_view line) {
    if (key_ == nullptr) Fail("a value line before the first key line");
    std::u16string name;
    if (line.front() == u'@') {
      line.remove_prefix(1);
    } else {
      name = QuotedText(line);
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() != u'=') Fail("expected \"=\" after the value name");
    line = TrimBlanks(line.substr(1));
    RegistryValue data = Data(line);
    key_->values.push_back({std::move(name), data.type, std::move(data.data)});
  }

  RegistryValue Data(std::u16string_view data) {
    if (data.empty()) Fail("a value without data");
    if (data.front() == u'-') Fail("deleting values is not supported");
    if (data.front() == u'"') {
      const std::u16string text = QuotedText(data);
      if (!TrimBlanks(data).empty()) Fail("unexpected text after the closing quote");
      RegistryValue value{kRegSz, {}};
      for (char16_t c : text) {
        value.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(c >> 8));
      }
      value.data.push_back(0);
      value.data.push_back(0);
      return value;
    }
    if (StartsWithNoCase(data, kDwordPrefix)) {
      const std::u16string_view digits = TrimBlanks(data.substr(kDwordPrefix.size()));
      if (digits.empty() || digits.size() > 8) Fail("a dword needs 1 to 8 hexadecimal digits");
      std::uint32_t number = 0;
      for (char16_t c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) Fail("a dword needs 1 to 8 hexadecimal digits");
        number = number << 4 | static_cast<std::uint32_t>(digit);
      }
      return {kRegDword,
              {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
               static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
    }
    if (StartsWithNoCase(data, kHexPrefix)) return HexData(data.substr(kHexPrefix.size()));
    Fail("unknown value data \"" + Shown(data) + "\"");
  }

  // After "hex": ":" or "(T):", then the bytes.
  RegistryValue HexData(std::u16string_view rest) {
    RegistryValue value{kRegBinary, {}};
    if (!rest.empty() && rest.front() == u'(') {
      const std::size_t close = rest.find(u')');
      const std::u16string_view digits = rest.substr(1, close == std::u16string_view::npos ? 0 : close - 1);
      if (close == std::u16string_view::npos || digits.empty() || digits.size() > 8)
        Fail("a value type hex(T) needs 1 to 8 hexadecimal digits");
      value.type = 0;
      for (char16_t c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) Fail("a value type hex(T) needs 1 to 8 hexadecimal digits");
        value.type = value.type << 4 | static_cast<std::uint32_t>(digit);
      }
      rest = rest.substr(close + 1);
    }
    if (rest.empty() || rest.front() != u':') Fail("expected \":\" after hex or hex(T)");
    rest = TrimBlanks(rest.substr(1));

    bool expect_byte = false;  // after a comma, another byte must come
    for (;;) {
      bool continued = false;
      if (!rest.empty() && rest.back() == kContinuation) {
        continued = true;
        rest = TrimBlanks(rest.substr(0, rest.size() - 1));
      }
      while (!rest.empty()) {
        std::size_t length = 0;
        while (length < rest.size() && HexDigit(rest[length]) >= 0) ++length;
        if (length == 0 || length > 2) Fail("expected a byte of two hexadecimal digits in \"" + Shown(rest) + "\"");
        value.data.push_back(
            static_cast<std::uint8_t>(length == 1 ? HexDigit(rest[0]) : HexDigit(rest[0]) * 16 + HexDigit(rest[1])));
        rest = TrimBlanks(rest.substr(length));
        expect_byte = false;
        if (rest.empty()) break;
        if (rest.front() != u',') Fail("expected \",\" between bytes, found \"" + Shown(rest) + "\"");
        rest = TrimBlanks(rest.substr(1));
        expect_byte = true;
      }
      if (!continued) break;
      if (index_ + 1 >= lines_.size()) Fail("the byte list continues past the end of the file");
      rest = TrimBlanks(lines_[++index_]);
    }
    if (expect_byte) Fail("a byte list ends with \",\"");
    return value;
  }

  std::vector<std::u16string_view> lines_;
  RegistryExport& into_;
  RegistryExportKey* key_ = nullptr;  // the last of into_'s keys, while a key line is open
  std::size_t index_ = 0;
};

// The text of a REG_SZ that has the quoted form: well-formed UTF-16, one NUL at its end and
// none before, no line end.
bool PlainText(const RegistryExportValue& value, std::u16string& text) {
  if (value.type != kRegSz || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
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

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string DataText(const RegistryExportValue& value, std::size_t name_width) {
  std::u16string text;
  if (PlainText(value, text)) return Quoted(text);
  char number[32];
  if (value.type == kRegDword && value.data.size() == 4) {
    const std::uint32_t dword =
        static_cast<std::uint32_t>(value.data[0]) | static_cast<std::uint32_t>(value.data[1]) << 8 |
        static_cast<std::uint32_t>(value.data[2]) << 16 | static_cast<std::uint32_t>(value.data[3]) << 24;
    std::snprintf(number, sizeof number, "dword:%08x", static_cast<unsigned>(dword));
    return Ascii(number);
  }
  if (value.type == kRegBinary) {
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

void AddExport(MachineFileReader& files, const std::filesystem::path& file, RegistryExport& exports) {
  if (const auto bytes = files.Read(file)) {
    if (const std::optional<RegFileError> error = ParseRegFile(*bytes, exports))
      throw MachineError(file, error->line, error->reason);
  }
}

// The exports of registry/, in the byte order of their names, so that of two files that set
// the same value the later name wins, as importing them one after another would leave it.
std::vector<std::filesystem::path> ExportsOfFolder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::filesystem::path& path = entry->path();
    if (!portable::EqualsIgnoringAsciiCase(path.extension().u16string(), kRegistryExportExtension))
      throw MachineError(path, 0, "is no registry export: the registry folder holds only .reg files");
    files.push_back(path);
  }
  if (error) throw MachineError(folder, 0, "cannot be read: " + error.message());
  std::sort(files.begin(), files.end(),
            [](const std::filesystem::path& a, const std::filesystem::path& b) { return a.native() < b.native(); });
  return files;
}

}  // namespace

std::optional<RegFileError> ParseRegFile(std::span<const std::uint8_t> bytes, RegistryExport& into) {
  std::string reason;
  const std::optional<std::u16string> text = DecodeMachineText(bytes, reason);
  if (!text) return RegFileError{1, reason};
  try {
    Parser(SplitLines(*text), into).Run();
  } catch (const Malformed& malformed) {
    return RegFileError{malformed.line, malformed.reason};
  }
  return std::nullopt;
}

std::optional<RegFileError> ParseRegFile(std::span<const std::uint8_t> bytes, RegistryHive& hive) {
  RegistryExport exports;
  std::optional<RegFileError> error = ParseRegFile(bytes, exports);
  AddToHive(std::move(exports), hive);
  return error;
}

void AddToHive(RegistryExport exports, RegistryHive& hive) {
  for (RegistryExportKey& key : exports.keys) {
    std::string reason;
    const std::optional<KeyPlace> place = PlaceOfKey(key.path, reason);
    if (!place) throw std::invalid_argument(reason);
    RegistryKeyNode* node = &hive.Root(place->root.root);
    for (const std::u16string& name : place->root.prefix) node = &node->Subkey(name);
    for (const std::u16string_view name : place->names) node = &node->Subkey(name);
    for (RegistryExportValue& value : key.values) node->SetValue(value.name, {value.type, std::move(value.data)});
  }
}

RegistryExport ReadRegistry(MachineFileReader& files) {
  const std::filesystem::path& folder = files.folder();
  RegistryExport exports;
  const std::filesystem::path file = folder / kRegistryFileName;
  const std::filesystem::path exports_folder = folder / kRegistryFolderName;
  std::error_code error;
  if (std::filesystem::is_directory(exports_folder, error)) {
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error)))
      throw MachineError(folder, 0, "holds both registry.reg and registry/: keep the registry's exports in one place");
    for (const std::filesystem::path& each : ExportsOfFolder(exports_folder)) AddExport(files, each, exports);
  } else if (std::filesystem::exists(std::filesystem::symlink_status(exports_folder, error))) {
    throw MachineError(exports_folder, 0, "is no folder: the registry's exports go in a folder of that name");
  } else {
    AddExport(files, file, exports);
  }
  return exports;
}

FolderEntries WriteRegistry(const RegistryExport& exports) {
  if (exports.keys.empty()) return {};
  std::u16string text(kRegFileHeader);
  text += kLineEnd;
  for (const RegistryExportKey& key : exports.keys) {
    text += kLineEnd;
    text += u"[" + key.path + u"]";
    text += kLineEnd;
    for (const RegistryExportValue& value : key.values) {
      const std::u16string head = value.name.empty() ? std::u16string(u"@") : Quoted(value.name);
      text += head + u"=" + DataText(value, head.size() + 1);
      text += kLineEnd;
    }
  }
  FolderEntry file{portable::ToUtf8(kRegistryFileName), false, {0xFF, 0xFE}};
  file.bytes.reserve(2 + text.size() * 2);
  for (const char16_t c : text) {
    file.bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    file.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return {file};
}

}  // namespace vtx::platform::emulated::format
