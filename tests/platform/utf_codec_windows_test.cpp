// The portable codec against Windows' own conversions (Wine's, in these test runs): the posix
// backend must convert every input exactly as the Win32 backend does on Windows. Where Wine
// converts ill-formed UTF-8 otherwise than Windows, the difference must be one of Wine's, as
// tests/support/wine_utf8.h names them.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/portable/utf_codec.h"
#include "utf_cases.h"
#include "wine_utf8.h"

namespace vtx::platform {
namespace {

// The first call, with no output buffer, returns the length needed and the second fills a string
// of exactly that size. Empty text makes the system call fail with 0, which gives an empty string
// here. The cast to wchar_t works because wchar_t is 16 bits wide on Windows.
std::u16string SystemUtf8ToWide(const std::string& text) {
  // Flags 0 let malformed bytes come out as U+FFFD instead of failing the call, so broken input
  // can be compared too.
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
  if (size > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}

std::string SystemWideToUtf8(const std::u16string& text) {
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  // For CP_UTF8 the last two arguments, the default character and its flag, must be null or the
  // call fails.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Measures and fills in two calls, as the system helper does, so the size query is tested along
// with the conversion: a size counted too large would leave trailing NULs in the result and show
// up as a difference.
std::u16string PortableUtf8ToWide(const std::string& text) {
  const int size = portable::Utf8ToWide(text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
  if (size > 0) portable::Utf8ToWide(text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string PortableWideToUtf8(const std::u16string& text) {
  const int size = portable::WideToUtf8(text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) portable::WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// Comparing and printing as hex keeps NULs, broken sequences and lone surrogates readable in a
// failure message.
std::string Hex(const std::string& bytes) {
  std::string out;
  char cell[4];
  for (const char byte : bytes) {
    // Without the cast a signed char such as 0xC3 would be widened to FFFFFFC3. The cell holds two
    // digits, a space and the NUL.
    std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(byte));
    out += cell;
  }
  return out;
}

std::string Hex(const std::u16string& units) {
  std::string out;
  char cell[6];
  for (char16_t unit : units) {
    std::snprintf(cell, sizeof cell, "%04X ", static_cast<unsigned>(unit));
    out += cell;
  }
  return out;
}

// Stops a sweep after this many differences, so a broken codec reports readably.
constexpr int kMaxReported = 20;

// Whether the system converts `text` as the portable codec does, or, under Wine, as Wine's rules
// say it does; a failure names both answers.
bool SystemAgrees(const std::string& text) {
  const std::u16string system = SystemUtf8ToWide(text);
  const std::u16string portable = PortableUtf8ToWide(text);
  if (system == portable) return true;
  if (vtx::test::RunningUnderWine() && system == vtx::test::WineUtf8ToWide(text)) return true;
  ADD_FAILURE() << Hex(text) << ": portable " << Hex(portable) << ", system " << Hex(system);
  return false;
}

TEST(UtfCodecAgainstWindows, TableOfCasesMatchesTheSystem) {
  const bool wine = vtx::test::RunningUnderWine();
  for (const test::Utf8Case& c : test::Utf8Cases()) {
    const std::u16string system = wine ? vtx::test::WineUtf8ToWide(c.input) : c.expected;
    EXPECT_EQ(Hex(SystemUtf8ToWide(c.input)), Hex(system)) << c.comment << " (the table is wrong)";
    EXPECT_EQ(Hex(PortableUtf8ToWide(c.input)), Hex(c.expected)) << c.comment;
  }
  for (const test::Utf16Case& c : test::Utf16Cases()) {
    EXPECT_EQ(Hex(SystemWideToUtf8(c.input)), Hex(c.expected)) << c.comment << " (the table is wrong)";
    EXPECT_EQ(Hex(PortableWideToUtf8(c.input)), Hex(SystemWideToUtf8(c.input))) << c.comment;
  }
}

// Wine's two rules on examples with both answers written out: ours is Windows', the system's is
// Wine's under Wine and Windows' otherwise.
TEST(UtfCodecAgainstWindows, WinesDifferencesAreWines) {
  const bool wine = vtx::test::RunningUnderWine();
  for (const vtx::test::WineDifference& d : vtx::test::kWineDifferences) {
    EXPECT_EQ(Hex(PortableUtf8ToWide(d.input)), Hex(d.windows)) << d.comment;
    EXPECT_EQ(Hex(vtx::test::WineUtf8ToWide(d.input)), Hex(d.wine))
        << d.comment << " (Wine's rules as the tests hold them)";
    EXPECT_EQ(Hex(SystemUtf8ToWide(d.input)), Hex(wine ? d.wine : d.windows)) << d.comment;
  }
}

TEST(UtfCodecAgainstWindows, EveryOneAndTwoByteSequence) {
  int differences = 0;
  for (int first = 0; first < 256 && differences < kMaxReported; ++first) {
    if (!SystemAgrees(std::string(1, static_cast<char>(first)))) ++differences;
    for (int second = 0; second < 256 && differences < kMaxReported; ++second)
      if (!SystemAgrees({static_cast<char>(first), static_cast<char>(second)})) ++differences;
  }
}

// Lead bytes of multi-byte forms with every second byte, and third and fourth bytes from the
// boundaries of the trail ranges and of the lead ranges.
TEST(UtfCodecAgainstWindows, ThreeAndFourByteSequencesAroundEveryBoundary) {
  const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  int differences = 0;
  for (int lead = 0xC0; lead < 256 && differences < kMaxReported; ++lead) {
    for (int second = 0; second < 256 && differences < kMaxReported; ++second) {
      for (unsigned char third : tails) {
        std::string text{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
        for (int extra = 0; extra <= static_cast<int>(sizeof tails) && differences < kMaxReported; ++extra) {
          if (extra > 0) {
            text.resize(3);
            text += static_cast<char>(tails[extra - 1]);
          }
          if (!SystemAgrees(text)) ++differences;
        }
      }
    }
  }
}

TEST(UtfCodecAgainstWindows, EveryUnitAloneAndBesideSurrogates) {
  const char16_t neighbours[] = {0x0041, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFD};
  int differences = 0;
  // The counter is wider than a unit because a 16-bit one would wrap after 0xFFFF and never leave
  // the loop.
  for (std::uint32_t unit = 0; unit <= 0xFFFF && differences < kMaxReported; ++unit) {
    // One text for the unit alone and two for each of the six neighbours, 13 in all.
    std::u16string texts[1 + 2 * sizeof neighbours / sizeof neighbours[0]];
    texts[0] = std::u16string(1, static_cast<char16_t>(unit));
    std::size_t count = 1;
    for (char16_t neighbour : neighbours) {
      // Both orders matter: 0xD800 before 0xDC00 is a pair that encodes one character, while
      // 0xDC00 before 0xD800 is two lone surrogates.
      texts[count++] = std::u16string({static_cast<char16_t>(unit), neighbour});
      texts[count++] = std::u16string({neighbour, static_cast<char16_t>(unit)});
    }
    for (const std::u16string& text : texts) {
      if (PortableWideToUtf8(text) != SystemWideToUtf8(text)) {
        ADD_FAILURE() << Hex(text) << ": portable " << Hex(PortableWideToUtf8(text)) << ", system "
                      << Hex(SystemWideToUtf8(text));
        ++differences;
      }
    }
  }
}

// In both directions the first character fits the buffer and the second does not: two units are
// needed where there is room for one, and five bytes where there is room for three. Only the
// return values are compared, not what was left in the buffers.
TEST(UtfCodecAgainstWindows, SizeQueriesAndShortBuffersAgree) {
  const std::string text = "\xC3\xA9\xE2\x82\xAC";
  char16_t small[1];
  EXPECT_EQ(portable::Utf8ToWide(text.data(), 5, small, 1),
            ::MultiByteToWideChar(CP_UTF8, 0, text.data(), 5, reinterpret_cast<wchar_t*>(small), 1));
  const std::u16string wide = u"\u00E9\u20AC";
  char narrow[3];
  EXPECT_EQ(
      portable::WideToUtf8(wide.data(), 2, narrow, 3),
      ::WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(wide.data()), 2, narrow, 3, nullptr, nullptr));
}

}  // namespace
}  // namespace vtx::platform
