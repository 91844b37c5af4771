// The ini reader's UTF-8 decoding, in runs and in pieces, against MultiByteToWideChar(CP_UTF8, 0)
// on the whole text: on the texts of the decoding tests (whose answers must be the call's) and on
// the seeds of the fuzz targets that feed it bytes.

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

// Whether the end of the text cuts short a form that an ASCII byte follows: the whole conversion
// then swallows that byte, a line feed say, which the ini reader keeps on purpose.
bool EndSwallowsAscii(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t at = size > 3 ? size - 3 : 0; at < size; ++at) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    std::size_t form = 1;
    if (lead >= 0xC2 && lead <= 0xDF) form = 2;
    if (lead >= 0xE0 && lead <= 0xEF) form = 3;
    if (lead >= 0xF0 && lead <= 0xF4) form = 4;
    if (at + form <= size) continue;
    for (std::size_t after = at + 1; after < size; ++after)
      if (static_cast<std::uint8_t>(bytes[after]) < 0x80) return true;
    return false;
  }
  return false;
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

// The decoder equals the call on the text, or, where the text's end swallows ASCII, on the text
// followed by three line feeds (after which no form runs past the end).
void ExpectWholeConversion(std::string_view bytes) {
  SCOPED_TRACE(Hex(bytes));
  const std::span<const std::uint8_t> span = test::Bytes(bytes);
  if (!EndSwallowsAscii(bytes)) {
    EXPECT_EQ(detail::DecodeUtf8InPieces(span, std::size_t{1} << 30), SystemWhole(bytes));
    for (std::size_t piece = 4; piece <= 12; ++piece)
      EXPECT_EQ(detail::DecodeUtf8InPieces(span, piece), SystemWhole(bytes)) << "pieces of " << piece;
  }
  const std::string padded = std::string(bytes) + "\n\n\n";
  EXPECT_EQ(detail::DecodeUtf8InPieces(test::Bytes(padded), std::size_t{1} << 30), SystemWhole(padded));
}

TEST(IniTextWindows, TheTablesHoldTheSystemsAnswers) {
  for (const std::span<const test::IniTextCase> cases :
       {std::span<const test::IniTextCase>(test::kPieceCases),
        std::span<const test::IniTextCase>(test::kRunBeforeAsciiCases)}) {
    for (const test::IniTextCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(SystemWhole(c.bytes), c.text) << "the table is wrong";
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
