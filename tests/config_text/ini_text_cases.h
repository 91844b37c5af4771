#pragma once
// Texts of ini files with their decoding: each ill-formed sequence (a byte that leads no form,
// or the maximal subpart of a form that the end of the text or a byte that cannot continue it
// cuts short) is one U+FFFD, and the bytes after it are read as themselves, as Windows and ICU
// convert them. The decoding tests hold the ini reader to them on every system.

#include <string>

namespace vtx::test {

using namespace std::string_literals;

struct IniTextCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// Runs without ASCII that a piece end could cut the wrong way: a piece ends only between two
// sequences, and an ill-formed sequence never reaches past the byte that ends it.
inline const IniTextCase kPieceCases[] = {
    // Found by fuzzing: E7 cannot be continued by FF, so it is one U+FFFD and FF another.
    {"lead before a byte that cannot continue it", "\xE7\xFF\xFF\xBB\xBB"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"the same among ASCII and stray bytes",
     "\xE7\xFF\xFF\xBB\xBB\x00\x00\x00"
     "a\x00\x00\x00\x00\x00\n\xA9\x00i\n\xA9\xE2\n\xA9\xE2\xC3t\x02"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\0\0\0a\0\0\0\0\0\n\uFFFD\0i\n\uFFFD\uFFFD\n\uFFFD\uFFFD\uFFFDt\x02"s},
    // Every lead is cut short by the next, the last by the end of the text: one U+FFFD each.
    {"three-byte leads only", "\xE7\xE7\xE7\xE7\xE7\xE7\xE7"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"four-byte leads only", "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"four-byte lead before a two-byte form", "\xF0\xC3\xA9\xF0\xC3\xA9\xF0\xC3\xA9\xC3\xA9"s,
     u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9\u00E9"},
    // The end of the text ends the last sequence and takes nothing before it.
    {"four-byte lead before a two-byte form at the end", "\xF0\xC3\xA9\xF0\xC3\xA9\xF0\xC3\xA9"s,
     u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9"},
    {"lead and a byte that cannot continue it at the end", "\xC3\xA9\xC3\xA9\xE7\xFF"s, u"\u00E9\u00E9\uFFFD\uFFFD"},
    {"two unfinished forms at the end", "\xC3\xA9\xE2\x82\xE2\x82"s, u"\u00E9\uFFFD\uFFFD"},
    {"unfinished four-byte form at the end", "\xC3\xA9\xC3\xA9\xF0\x9F\x98"s, u"\u00E9\u00E9\uFFFD"},
    // A second byte that its lead refuses (overlong, surrogate, beyond U+10FFFF) cannot continue
    // the form: the lead is one U+FFFD, and that byte, a continuation byte alone, another.
    {"refused second bytes", "\xE0\x80\xE0\x80\xED\xA0\xF0\x80\xF4\x90\xE0\xA0\x80"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u0800"},
    {"refused second bytes before continuation bytes", "\xED\xA0\x80\xED\xBF\xBF\xF4\x90\x80\x80"s,
     u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"broken leads between whole forms", "\xC3\xA9\xE7\xF0\x9F\x98\x80\xE7\xE2\x82\xAC\xF0\x9F\x98\x80"s,
     u"\u00E9\uFFFD\U0001F600\uFFFD\u20AC\U0001F600"},
    {"stray continuation bytes after a whole form", "\xE2\x82\xAC\x80\x80\x80\x80\xE2\x82\xAC\xBF"s,
     u"\u20AC\uFFFD\uFFFD\uFFFD\uFFFD\u20AC\uFFFD"},
};

// A form that the end of a run of non-ASCII bytes cuts short ends there: the ASCII byte after
// the run continues nothing and is read as itself, and so are the bytes of the run after the
// lead (here a whole "ç" or "é" after a lead that cannot take it).
inline const IniTextCase kRunBeforeAsciiCases[] = {
    // A broken character before the last line feed keeps the line and its line feed.
    {"lone lead before the last line feed", "k=\xE2\n"s, u"k=\uFFFD\n"},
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
     u"\uFFFD\uFFFD\u00E9"
     "A"},
    {"surrogate lead before a whole form", "\xED\xA0\xC3\xA9\n"s, u"\uFFFD\uFFFD\u00E9\n"},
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
     u"\uFFFD\uFFFD"
     "A"},
};

}  // namespace vtx::test
