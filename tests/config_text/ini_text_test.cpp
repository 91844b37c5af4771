// UTF-8 text of an ini file converted in pieces, as a file of 2 GiB or more is: small pieces here
// stand for the large ones, and every piece size must give the answer of the text at once.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "config_text/ini_text.h"
#include "ini_dump.h"
#include "ini_text_cases.h"

namespace vtx {
namespace {

void ExpectEveryPieceSize(std::span<const test::IniTextCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeIniText(test::Bytes(c.bytes)), c.text);
    for (std::size_t piece = 4; piece <= 12; ++piece)
      EXPECT_EQ(detail::DecodeUtf8InPieces(test::Bytes(c.bytes), piece), c.text) << "pieces of " << piece;
  }
}

TEST(IniText, PiecesOfEverySizeGiveTheTextAtOnce) { ExpectEveryPieceSize(test::kPieceCases); }

TEST(IniText, ARunBeforeAsciiConvertsAsTheWholeText) { ExpectEveryPieceSize(test::kRunBeforeAsciiCases); }

}  // namespace
}  // namespace vtx
