#pragma once

#include <string>
#include <vector>

// Ill-formed and edge-case inputs of the UTF conversions, with what Windows answers for code
// page 65001 and flags 0 (for ill-formed UTF-8, one U+FFFD for each maximal subpart, as ICU
// answers too). Shared by the portable codec's test and the Windows comparison, which names
// where Wine answers otherwise.

namespace vtx::platform::test {

// Starts from an empty text, so a count of zero or less gives an empty result.
template <class Text>
Text Repeated(const Text& text, int times) {
  Text out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
// A string literal would be deduced as an array, which can be neither returned nor appended to, so
// these two overloads make a string of it first. The literal is read up to its first null
// character.
inline std::string Repeated(const char* text, int times) { return Repeated(std::string(text), times); }
inline std::u16string Repeated(const char16_t* text, int times) { return Repeated(std::u16string(text), times); }

// The texts are string objects and not plain pointers, so that a row can hold a null character in
// the middle.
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
      {"lead byte before ASCII keeps the ASCII",
       "\xC3"
       "A",
       u"\uFFFDA"},
      {"overlong two-byte NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
      // A second byte that makes the form overlong, a surrogate or a value above U+10FFFF cannot
      // continue it: the lead is one U+FFFD, and every continuation byte after it another.
      {"overlong three-byte form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"byte F5 never starts a sequence", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"bytes FE and FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
      {"three-byte form cut short", "\xE2\x82", u"\uFFFD"},
      // A form that the end of the input cuts short is one U+FFFD for what is there; the bytes
      // after a lead that cannot take them are read as themselves, the last ones too.
      {"three-byte lead two bytes before the end",
       "\xE2"
       "A",
       u"\uFFFDA"},
      {"four-byte lead three bytes before the end",
       "A\xF0"
       "BC",
       u"A\uFFFDBC"},
      {"lone lead before the last line feed", "k=\xE2\n", u"k=\uFFFD\n"},
      {"three-byte form broken by ASCII",
       "\xE2\x82"
       "A",
       u"\uFFFDA"},
      {"four-byte form cut short", "\xF0\x9F\x98", u"\uFFFD"},
      {"four-byte form broken by a lead byte", "\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},
  };
}

inline std::vector<Utf16Case> Utf16Cases() {
  // The lengths of the runs place the critical unit. Seven letters put the high half at index 7
  // and the low half at index 8, on either side of a block of 8; fifteen do the same for 16. The
  // row of first and last values has exactly 16 units, among them D800 DC00 and DBFF DFFF, the
  // lowest and highest pairs, U+10000 and U+10FFFF.
  return {
      {"ASCII", u"Az", "Az"},
      {"U+00E9", u"\u00E9", "\xC3\xA9"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"embedded NUL is kept", std::u16string(u"A\0B", 3), std::string("A\0B", 3)},
      {"lone high surrogate", std::u16string(1, char16_t{0xD800}), "\xEF\xBF\xBD"},
      {"lone low surrogate", std::u16string(1, char16_t{0xDC00}), "\xEF\xBF\xBD"},
      {"reversed pair", std::u16string({char16_t{0xDC00}, char16_t{0xD800}}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high surrogate before ASCII", std::u16string({char16_t{0xDBFF}, u'A'}),
       "\xEF\xBF\xBD"
       "A"},
      {"two high surrogates then a low one", std::u16string({char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}}),
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"U+FFFF", std::u16string(1, char16_t{0xFFFF}), "\xEF\xBF\xBF"},
      // Longer texts, whose units the encoder may take 8 or 16 at a time: surrogates and changes
      // of length at and around the edges of such blocks.
      {"pair across the edge of a block of 8", std::u16string(7, u'a') + u"\U0001F600b",
       std::string(7, 'a') + "\xF0\x9F\x98\x80"
                             "b"},
      {"pair across the edge of a block of 16", std::u16string(15, u'\u00E9') + u"\U0001F600b",
       Repeated("\xC3\xA9", 15) + "\xF0\x9F\x98\x80"
                                  "b"},
      {"lone high surrogate in the last unit of a block",
       std::u16string(7, u'a') + std::u16string(1, char16_t{0xD800}) + u"bcdefghi",
       std::string(7, 'a') + "\xEF\xBF\xBD"
                             "bcdefghi"},
      {"lone low surrogate in the first unit of a block",
       std::u16string(8, u'\u00E9') + std::u16string(1, char16_t{0xDC00}) + std::u16string(8, u'\u4E2D'),
       Repeated("\xC3\xA9", 8) + "\xEF\xBF\xBD" + Repeated("\xE4\xB8\xAD", 8)},
      {"high surrogate at the end of a long text", std::u16string(16, u'\u4E2D') + std::u16string(1, char16_t{0xD83D}),
       Repeated("\xE4\xB8\xAD", 16) + "\xEF\xBF\xBD"},
      {"ASCII run ending inside a block", u"abcdefghijk\u00E9\u4E2D\u00E9\u4E2D\u00E9",
       "abcdefghijk\xC3\xA9\xE4\xB8\xAD\xC3\xA9\xE4\xB8\xAD\xC3\xA9"},
      {"first and last value of each length in one block",
       std::u16string({0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF,
                       0x0001, u'z', 0x0100, 0x1000}),
       "\x7F"
       "\xC2\x80"
       "\xDF\xBF"
       "\xE0\xA0\x80"
       "\xED\x9F\xBF"
       "\xEE\x80\x80"
       "\xEF\xBF\xBD"
       "\xEF\xBF\xBF"
       "\xF0\x90\x80\x80"
       "\xF4\x8F\xBF\xBF"
       "\x01"
       "z"
       "\xC4\x80"
       "\xE1\x80\x80"},
      {"pairs only", Repeated(u"\U0001F600", 8), Repeated("\xF0\x9F\x98\x80", 8)},
      {"low halves before their high halves across a block",
       std::u16string(6, u'a') + std::u16string({0xDE00, 0xD83D, 0xDE00, 0xD83D, u'b'}),
       std::string(6, 'a') + "\xEF\xBF\xBD"
                             "\xF0\x9F\x98\x80"
                             "\xEF\xBF\xBD"
                             "b"},
  };
}

}  // namespace vtx::platform::test
