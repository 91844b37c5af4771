// The state file's last line, found from the file read in pieces: the same answer for every way
// the file is cut into reads, in each encoding the ini reader knows, within its bound of kept
// bytes.

#include "last_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vtx::inspect {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  bool unterminated;
  std::u16string text;
  std::uint64_t length;
};

TEST(LastLine, IsTheTextAfterTheLastLineFeedWhateverThePieces) {
  const std::string gibberish(300, 'x');
  const Case cases[] = {
      {"utf-8", "[a]\nk=v\nlate=1", true, u"late=1", 6},
      {"utf-8 ended", "[a]\nk=v\n", false, u"", 0},
      {"utf-8 empty", "", false, u"", 0},
      {"utf-8 mark alone", "\xEF\xBB\xBF", false, u"", 0},
      {"utf-8 mark and one line", "\xEF\xBB\xBFk=\xC3\xA7", true, u"k=\u00E7", 4},
      // A mark after a line feed is text of the line, not a mark.
      {"utf-8 mark inside", "a\n\xEF\xBB\xBFz", true, u"\uFEFFz", 4},
      {"utf-8 carriage return", "a\r\nb\r", true, u"b\r", 2},
      // Cut at 256 bytes, and before the character the cut goes through.
      {"utf-8 long", "\n" + std::string(255, 'y') + "\xC3\xA7" + gibberish, true, std::u16string(255, u'y'), 557},
      {"utf-16le", std::string("\xFF\xFE" "a\0\n\0b\0c\0", 10), true, u"bc", 4},
      {"utf-16le ended", std::string("\xFF\xFE" "a\0\n\0", 6), false, u"", 0},
      // An odd last byte is dropped, as the reader drops it.
      {"utf-16le odd byte", std::string("\xFF\xFE" "a\0\n\0z", 7), false, u"", 0},
      // 0A 0A is one unit, no line feed.
      {"utf-16le no feed in a unit", std::string("\xFF\xFE" "\n\n", 4), true, u"\u0A0A", 2},
      {"utf-16be", std::string("\xFE\xFF" "\0a\0\n\0b", 8), true, u"b", 2},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{1 << 16}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      LastLine line(256);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        line.Take(std::span<const std::uint8_t>(bytes + at, std::min(piece, c.bytes.size() - at)));
      EXPECT_EQ(line.unterminated(), c.unterminated);
      EXPECT_EQ(line.length(), c.length);
      EXPECT_EQ(line.Text(), c.text);
    }
  }
}

}  // namespace
}  // namespace vtx::inspect
