// UTF-8 text of an ini file converted in pieces, as a file of 2 GiB or more is: small pieces here
// stand for the large ones, and every piece size must give the answer of the text at once.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "config_text/ini_text.h"
#include "ini_dump.h"

namespace vtx {
namespace {

using namespace std::string_literals;

// Runs without ASCII whose sequences a piece end could cut the wrong way. The system's
// conversion takes a form that the end of its input cuts short as one U+FFFD of everything left,
// so a piece must never end just after a lead whose form it cuts short while another sequence
// of the text follows that lead before the cut.
TEST(IniText, PiecesOfEverySizeGiveTheTextAtOnce) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      // Found by fuzzing: E7 cannot be continued by FF, so it is one U+FFFD and FF another.
      {"lead before a byte that cannot continue it", "\xE7\xFF\xFF\xBB\xBB"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"the same among ASCII and stray bytes",
       "\xE7\xFF\xFF\xBB\xBB\x00\x00\x00" "a\x00\x00\x00\x00\x00\n\xA9\x00i\n\xA9\xE2\n\xA9\xE2\xC3t\x02"s,
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\0\0\0a\0\0\0\0\0\n\uFFFD\0i\n\uFFFD\uFFFD\n\uFFFD\uFFFDt\x02"s},
      // Every piece of these ends in two leads, the last cut short by the end of the text.
      {"three-byte leads only", "\xE7\xE7\xE7\xE7\xE7\xE7\xE7"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"four-byte leads only", "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0"s, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"four-byte lead before a two-byte form", "\xF0\xC3\xA9\xF0\xC3\xA9\xF0\xC3\xA9\xC3\xA9"s,
       u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD\u00E9\u00E9"},
      // The end of the text cuts the last form short: it takes the valid form after it too.
      {"four-byte lead cut short by the end", "\xF0\xC3\xA9\xF0\xC3\xA9\xF0\xC3\xA9"s,
       u"\uFFFD\u00E9\uFFFD\u00E9\uFFFD"},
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeIniText(test::Bytes(c.bytes)), c.text);
    for (std::size_t piece = 4; piece <= 12; ++piece)
      EXPECT_EQ(detail::DecodeUtf8InPieces(test::Bytes(c.bytes), piece), c.text) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace vtx
