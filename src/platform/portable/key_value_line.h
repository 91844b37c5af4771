#pragma once

#include <string_view>

#include "platform/portable/ascii_case.h"

namespace vtx::platform::portable {

// The key=value line of the machine's text files, read alike by every reader of them: system.txt,
// identity-driver/service.txt, environment.txt, settings.txt (at the machine's load and by the
// stand-in settings library), and the stand-in installer's provo.ini (inside its [Provo]
// section). The rule:
//
//   - blanks and tabs around the line, the name and the value are no part of them
//     (`Name = value` is the name `Name` with the value `value`);
//   - a line that is empty, or starts with ';' or '#', is a comment; nothing else is (a ';'
//     after a value belongs to the value);
//   - the name is what comes before the first '=', the value all that follows it;
//   - names are compared without regard to ASCII letter case (SameKeyName); of two lines for one
//     name the later counts.
//
// What each reader does with a line without '=' or with an empty name is its own: the machine
// refuses the file, naming the line; the stand-in settings library, which answers calls and
// cannot refuse anything, passes over such a line.
//
// Two readers keep a dialect of their own, on purpose, for they read what other programs write:
//
//   - the product's ini reader (src/config_text: setup.ini, servers.def, Stats.ini, the
//     definitions' vtxdefs.ini) trims nothing (`k = v` is the key `k ` with the value ` v`),
//     passes over lines without '=' and ignores a last line without its line feed, as the
//     product's own reader does, since the module must read those files as the product does;
//   - registry exports (registry.reg and registry/*.reg) follow the registry editor's format:
//     only ';' starts a comment, names are quoted, and data has the forms of that format.
enum class KeyValueLineKind {
  kComment,   // empty, or a comment
  kPair,      // name and value
  kNoEquals,  // text without '='
};

template <class Char>
struct KeyValueLine {
  KeyValueLineKind kind = KeyValueLineKind::kComment;
  std::basic_string_view<Char> name;   // without blanks around it; may be empty
  std::basic_string_view<Char> value;  // without blanks around it
};

template <class Char>
std::basic_string_view<Char> TrimKeyValueBlanks(std::basic_string_view<Char> text) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// One line, without its line end.
template <class Char>
KeyValueLine<Char> ReadKeyValueLine(std::basic_string_view<Char> line) {
  line = TrimKeyValueBlanks(line);
  if (line.empty() || line.front() == Char(';') || line.front() == Char('#')) return {};
  const std::size_t equals = line.find(Char('='));
  if (equals == std::basic_string_view<Char>::npos) return {KeyValueLineKind::kNoEquals, line, {}};
  return {KeyValueLineKind::kPair, TrimKeyValueBlanks(line.substr(0, equals)),
          TrimKeyValueBlanks(line.substr(equals + 1))};
}

template <class Char>
bool SameKeyName(std::basic_string_view<Char> left, std::basic_string_view<Char> right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (FoldAscii(static_cast<char16_t>(left[i])) != FoldAscii(static_cast<char16_t>(right[i]))) return false;
  return true;
}

}  // namespace vtx::platform::portable
