#pragma once

#include <string>
#include <vector>

// Ill-formed and edge-case inputs of the UTF conversions, with what Windows answers for code
// page 65001 and flags 0. Shared by the portable codec's test and the Windows comparison.

namespace vtx::platform::test {

struct Utf8Case {
  const char* comment;
  std::string input;
  std::u16string expected;
};

struct Utf16Case {
  const char* comment;
  std::u16string input;
  std::string expected;
};

inline std::vector<Utf8Case> Utf8Cases() {
  return {
      {"ASCII", "Az", u"Az"},
      {"two-byte form", "\xC3\xA9", u"\u00E9"},
      {"three-byte form", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte form becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"embedded NUL is kept", std::string("A\0B", 3), std::u16string(u"A\0B", 3)},
      {"lone continuation byte", "\x80", u"\uFFFD"},
      {"two continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"lead byte at the end", "\xC3", u"\uFFFD"},
      {"lead byte before ASCII keeps the ASCII", "\xC3" "A", u"\uFFFDA"},
      {"overlong two-byte NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
      // Overlong forms, surrogates and values above U+10FFFF are refused with their first trail byte.
      {"overlong three-byte form", "\xE0\x80\x80", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"byte F5 never starts a sequence", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"bytes FE and FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
      {"three-byte form cut short", "\xE2\x82", u"\uFFFD"},
      // A lead byte whose sequence would run past the end takes the rest of the input with it.
      {"three-byte lead two bytes before the end", "\xE2" "A", u"\uFFFD"},
      {"four-byte lead three bytes before the end", "A\xF0" "BC", u"A\uFFFD"},
      {"three-byte form broken by ASCII", "\xE2\x82" "A", u"\uFFFDA"},
      {"four-byte form cut short", "\xF0\x9F\x98", u"\uFFFD"},
      {"four-byte form broken by a lead byte", "\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},
  };
}

inline std::vector<Utf16Case> Utf16Cases() {
  return {
      {"ASCII", u"Az", "Az"},
      {"U+00E9", u"\u00E9", "\xC3\xA9"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"embedded NUL is kept", std::u16string(u"A\0B", 3), std::string("A\0B", 3)},
      {"lone high surrogate", std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},
      {"lone low surrogate", std::u16string(1, char16_t{0xDC00}), "\xEF\xBF\xBD"},
      {"reversed pair", std::u16string({char16_t{0xDC00}, char16_t{0xD800}}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high surrogate before ASCII", std::u16string({char16_t{0xDBFF}, u'A'}), "\xEF\xBF\xBD" "A"},
      {"two high surrogates then a low one", std::u16string({char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}}),
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"U+FFFF", std::u16string(1, char16_t{0xFFFF}), "\xEF\xBF\xBF"},
  };
}

}  // namespace vtx::platform::test
