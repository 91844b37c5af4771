// The ini reader's UTF-8 decoding, in runs and in pieces, against MultiByteToWideChar(CP_UTF8, 0)
// on the whole text: on the texts of the decoding tests (whose answers must be the call's, or
// under Wine the answer of Wine's rules, tests/support/wine_utf8.h) and on the seeds of the fuzz
// targets that feed it bytes. The reader hands the system only well-formed stretches, so it
// answers as Windows does under Wine too.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "config_text/ini_text.h"
#include "ini_dump.h"
#include "ini_text_cases.h"
#include "platform/portable/utf_codec.h"
#include "wine_utf8.h"

namespace vtx {
namespace {

std::u16string SystemWhole(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(c));
    out += digits;
  }
  return out;
}

// The whole text as Windows converts it: the system's answer; under Wine, whose answer differs
// for some ill-formed texts, the portable codec's, which utf_codec_windows_test holds to the
// system's wherever Wine's rules do not differ.
std::u16string WindowsWhole(std::string_view bytes) {
  if (test::RunningUnderWine()) {
    const int size = platform::portable::Utf8ToWide(bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    platform::portable::Utf8ToWide(bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
    return out;
  }
  return SystemWhole(bytes);
}

// The decoder equals the whole text's conversion, at once and in pieces of every small size.
void ExpectWholeConversion(std::string_view bytes) {
  SCOPED_TRACE(Hex(bytes));
  const std::span<const std::uint8_t> span = test::Bytes(bytes);
  const std::u16string whole = WindowsWhole(bytes);
  EXPECT_EQ(detail::DecodeUtf8InPieces(span, std::size_t{1} << 30), whole);
  for (std::size_t piece = 4; piece <= 12; ++piece)
    EXPECT_EQ(detail::DecodeUtf8InPieces(span, piece), whole) << "pieces of " << piece;
}

TEST(IniTextWindows, TheTablesHoldTheSystemsAnswers) {
  const bool wine = test::RunningUnderWine();
  for (const std::span<const test::IniTextCase> cases :
       {std::span<const test::IniTextCase>(test::kPieceCases),
        std::span<const test::IniTextCase>(test::kRunBeforeAsciiCases)}) {
    for (const test::IniTextCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(SystemWhole(c.bytes), wine ? test::WineUtf8ToWide(c.bytes) : c.text) << "the table is wrong";
      EXPECT_EQ(WindowsWhole(c.bytes), c.text) << "the table is wrong";
      ExpectWholeConversion(c.bytes);
    }
  }
}

TEST(IniTextWindows, TheFuzzSeedsDecodeAsTheWholeText) {
  std::size_t seeds = 0;
  for (const char* target : {"ini", "utf16"}) {
    const std::filesystem::path folder = std::filesystem::path(GAMIFICATION_FUZZ_CORPUS) / target;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      ASSERT_TRUE(file) << entry.path();
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(entry.path().string());
      ExpectWholeConversion(bytes);
      ++seeds;
    }
  }
  EXPECT_GE(seeds, 9u);
}

}  // namespace
}  // namespace vtx
