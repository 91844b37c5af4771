#pragma once
// Texts of ini files with the answer of MultiByteToWideChar(CP_UTF8, 0) on each whole text, as
// Wine gives it: the decoding tests hold the ini reader to them on every system, and under Wine a
// test holds them to the real call.

#include <string>

namespace vtx::test {

using namespace std::string_literals;

struct IniTextCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// Runs without ASCII whose sequences a piece end could cut the wrong way. The system's
// conversion takes a form that the end of its input cuts short as one U+FFFD of everything left,
// so a piece must never end just after a lead whose form it cuts short while another sequence
// of the text follows that lead before the cut.
inline const IniTextCase kPieceCases[] = {
    // Found by fuzzing: E7 cannot be continued by FF, so it is one U+FFFD and FF another.
    {"lead before a byte that cannot continue it", "\xE7\xFF\xFF\xBB\xBB"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"the same among ASCII and stray bytes",
     "\xE7\xFF\xFF\xBB\xBB\x00\x00\x00"
     "a\x00\x00\x00\x00\x00\n\xA9\x00i\n\xA9\xE2\n\xA9\xE2\xC3t\x02"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\0\0\0a\0\0\0\0\0\n\uFFFD\0i\n\uFFFD\uFFFD\n\uFFFD\uFFFD\uFFFDt\x02"s},
    // Every piece of these ends in two leads, the last cut short by the end of the text.
    {"three-byte leads only", "\xE7\xE7\xE7\xE7\xE7\xE7\xE7"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"four-byte leads only", "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"four-byte lead before a two-byte form", "\xF0\xC3\xA9\xF0\xC3\xA9\xF0\xC3\xA9\xC3\xA9"s,
     u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9\u00E9"},
    // The end of the text cuts the last form short: it takes the valid form after it too.
    {"four-byte lead cut short by the end", "\xF0\xC3\xA9\xF0\xC3\xA9\xF0\xC3\xA9"s, u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD"},
    {"lead and a byte that cannot continue it at the end", "\xC3\xA9\xC3\xA9\xE7\xFF"s, u"\u00E9\u00E9\uFFFD"},
    {"two unfinished forms at the end", "\xC3\xA9\xE2\x82\xE2\x82"s, u"\u00E9\uFFFD\uFFFD"},
    {"unfinished four-byte form at the end", "\xC3\xA9\xC3\xA9\xF0\x9F\x98"s, u"\u00E9\u00E9\uFFFD"},
    // A second byte that its lead refuses (overlong, surrogate, beyond U+10FFFF) belongs to the
    // refused sequence; the continuation bytes after it stand alone.
    {"refused second bytes", "\xE0\x80\xE0\x80\xED\xA0\xF0\x80\xF4\x90\xE0\xA0\x80"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u0800"},
    {"refused second bytes before continuation bytes", "\xED\xA0\x80\xED\xBF\xBF\xF4\x90\x80\x80"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"broken leads between whole forms", "\xC3\xA9\xE7\xF0\x9F\x98\x80\xE7\xE2\x82\xAC\xF0\x9F\x98\x80"s,
     u"\u00E9\uFFFD\U0001F600\uFFFD\u20AC\U0001F600"},
    {"stray continuation bytes after a whole form", "\xE2\x82\xAC\x80\x80\x80\x80\xE2\x82\xAC\xBF"s,
     u"\u20AC\uFFFD\uFFFD\uFFFD\uFFFD\u20AC\uFFFD"},
};

// A form that the end of a run of non-ASCII bytes cuts short ends there, as in the text at once:
// the ASCII byte after the run continues nothing, so the bytes of the run after the lead are
// read as they are (here a whole "ç" or "é" after a lead that cannot take it).
inline const IniTextCase kRunBeforeAsciiCases[] = {
    {"four-byte lead before a two-byte form",
     "a\xF4\xC3\xA7"
     "b\n"s,
     u"a\uFFFD\u00E7b\n"},
    {"the same after whole forms", "\xC3\xA9\xC3\xA9\xF4\xC3\xA7\n"s, u"\u00E9\u00E9\uFFFD\u00E7\n"},
    {"after eight four-byte leads", "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xC3\xA9\xF4\xC3\xA7\n"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u00E9\uFFFD\u00E7\n"},
    {"four-byte lead before a whole form and =", "\xF0\xC3\xA9="s, u"\uFFFD\u00E9="},
    {"three-byte leads between whole forms",
     "\xE2\xC3\xA9\xE2\xC3\xA9\xE2\xC3\xA9\xE2\xC3\xA9\xE2\xC3\xA9\xE2\xC3\xA9 "s,
     u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9 "},
    {"refused second byte before a whole form",
     "\xF4\x90\xC3\xA9"
     "A"s,
     u"\uFFFD\u00E9"
     "A"},
    {"surrogate lead before a whole form", "\xED\xA0\xC3\xA9\n"s, u"\uFFFD\u00E9\n"},
    // An unfinished form is one U+FFFD, however far it got.
    {"unfinished three-byte form",
     "\xE2\x82"
     "A"s,
     u"\uFFFD"
     "A"},
    {"unfinished four-byte form",
     "\xF0\x9F\x98"
     "A"s,
     u"\uFFFD"
     "A"},
    {"refused second byte alone",
     "\xE0\x80"
     "A"s,
     u"\uFFFD"
     "A"},
};

}  // namespace vtx::test
