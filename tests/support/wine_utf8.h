#pragma once
// What Wine's MultiByteToWideChar(CP_UTF8, 0) answers for ill-formed UTF-8, where it differs from
// Windows and ICU (which give one U+FFFD for each maximal subpart): the Windows tests run under
// Wine, and hold every difference between the system's answer and ours to these two rules of
// Wine's, so that a difference of any other kind still fails them.
//
//   1. A lead whose form would run past the end of the input takes everything left with it, as
//      one U+FFFD: "k=" E2 LF is "k=" U+FFFD, the line feed gone (Windows: "k=" U+FFFD LF).
//   2. A second byte that its lead refuses (E0 80, ED A0, F0 80, F4 90: overlong, a surrogate,
//      beyond U+10FFFF) is taken with the lead, as one U+FFFD (Windows: one each).
//
// Everything else Wine converts as Windows does.

#include <string>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vtx::test {

struct WineDifference {
  const char* comment;
  std::string input;
  std::u16string windows;  // one U+FFFD for each maximal subpart, as ours and ICU answer
  std::u16string wine;
};

// Examples of both rules, with both answers written out.
inline const WineDifference kWineDifferences[] = {
    {"rule 1: a lone lead before the last line feed", "k=\xE2\n", u"k=\uFFFD\n", u"k=\uFFFD"},
    {"rule 1: a four-byte lead three bytes before the end",
     "A\xF0"
     "BC",
     u"A\uFFFDBC", u"A\uFFFD"},
    {"rule 1: a three-byte lead before a lead at the end", "\xC3\xA9\xE7\xC3", u"\u00E9\uFFFD\uFFFD", u"\u00E9\uFFFD"},
    {"rule 1: leads only", "\xF0\xF0\xF0\xF0", u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD"},
    {"rule 2: an overlong three-byte form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD"},
    {"rule 2: an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD"},
    {"rule 2: above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD\uFFFD"},
    {"rule 2: an overlong four-byte form", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD", u"\uFFFD\uFFFD\uFFFD"},
};

// `text` converted by those two rules and Windows' own everywhere else.
inline std::u16string WineUtf8ToWide(std::string_view text) {
  std::u16string out;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = at + text.size();
  while (at < end) {
    const unsigned char lead = *at++;
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      continue;
    }
    int trail_count = 0;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail_count = 1;
      code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail_count = 2;
      code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail_count = 3;
      code_point = lead & 0x07u;
    } else {
      out += u'\uFFFD';
      continue;
    }
    if (end - at < trail_count) {  // rule 1
      out += u'\uFFFD';
      break;
    }
    bool well_formed = true;
    for (int i = 1; i <= trail_count && well_formed; ++i) {
      const unsigned char trail = static_cast<unsigned char>(*at ^ 0x80);
      if (trail >= 0x40) {
        well_formed = false;
        break;
      }
      code_point = (code_point << 6) | trail;
      ++at;
      if (i == 1) {  // rule 2: the refused second byte is already taken
        if (trail_count == 3 && (code_point < 0x10 || code_point >= 0x110)) well_formed = false;
        if (trail_count == 2 && (code_point < 0x20 || (code_point >= 0x360 && code_point < 0x380))) well_formed = false;
      }
    }
    if (!well_formed) {
      out += u'\uFFFD';
    } else if (code_point >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code_point);
    }
  }
  return out;
}

#if defined(_WIN32)
// Whether these tests run under Wine rather than Windows: Wine's ntdll exports its version.
inline bool RunningUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

}  // namespace vtx::test
