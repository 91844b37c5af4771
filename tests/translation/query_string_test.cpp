#include "translation/query_string.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vtx::event_manager::google_analytics {
namespace {

// Every case runs both ways: by byte shuffles where the processor has them, and by the portable
// loop that the 32-bit build and processors without them take.
struct Way {
  const char* name;
  std::string (*percent)(std::string_view);
  std::string (*query)(const QueryParameters&);
};

class Encoding : public ::testing::TestWithParam<Way> {};

std::string WayName(const ::testing::TestParamInfo<Way>& way) { return way.param.name; }

INSTANTIATE_TEST_SUITE_P(BothWays, Encoding,
                         ::testing::Values(Way{"default", PercentEncode, EncodeQueryString},
                                           Way{"portable", detail::PercentEncodePortably,
                                               detail::EncodeQueryStringPortably}),
                         WayName);

struct EncodeCase {
  std::string text;
  std::string expected;
  const char* comment;
};

TEST_P(Encoding, PercentEncodeUnreservedBytesPassAndEveryOtherIsEscaped) {
  using namespace std::string_literals;
  const EncodeCase cases[] = {
      {"ClientUpdate", "ClientUpdate", "letters"},
      {"12.0.1", "12.0.1", "digits and dots"},
      {"a-b_c~d", "a-b_c~d", "the other unreserved characters"},
      {"a b", "a%20b", "a blank is %20, never +"},
      {"+/*", "%2B%2F%2A", "reserved characters"},
      {"\n", "%0A", "a control byte, with its leading zero"},
      {"\0"s, "%00"},
      {"\xC3\xA9", "%C3%A9", "UTF-8 bytes, upper-case digits"},
      {"\xFF", "%FF"},
      {"%", "%25"},
      {"", ""},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(GetParam().percent(c.text), c.expected) << c.comment;
}

// A classification that calls é (0xE9 in Latin-1) a letter and the blank a digit, as a process
// locale might; the encoding must not listen to it.
class GenerousCtype : public std::ctype<char> {
 public:
  GenerousCtype() : std::ctype<char>(Table()) {}

 private:
  static const mask* Table() {
    static mask table[table_size];
    std::copy(classic_table(), classic_table() + table_size, table);
    table[0xE9] |= alpha;
    table[' '] |= digit;
    return table;
  }
};

TEST_P(Encoding, PercentEncodeEveryByteAsTheClassicLocaleClassifiesItWhateverTheProcessLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GenerousCtype));
  std::setlocale(LC_ALL, "");
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool passes =
        std::isalnum(c, std::locale::classic()) || std::string_view("-._~").find(c) != std::string_view::npos;
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
    EXPECT_EQ(GetParam().percent(std::string(1, c)), passes ? std::string(1, c) : std::string(escaped)) << byte;
  }
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);
}

// Long texts go through in blocks of sixteen and eight bytes before the last few go one by
// one; an escape at either end of a block, or in its middle, must come out in place.
TEST_P(Encoding, PercentEncodeEscapesAtEveryPlaceOfTheBlocks) {
  using namespace std::string_literals;
  const EncodeCase cases[] = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", "one block that passes"},
      {" abcdef  ghijkl ", "%20abcdef%20%20ghijkl%20", "escapes at both ends and both middles of a block"},
      {"abcdefghijklmnop qrstuvwxyz0123456789", "abcdefghijklmnop%20qrstuvwxyz0123456789",
       "an escape first in the second block"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9", "a block that escapes throughout"},
      {"@AZ[`az{/09:-._~", "%40AZ%5B%60az%7B%2F09%3A-._~", "the neighbours of every range in one block"},
      {",^\x7F\xFF\0\xC1\xE1\xDA\x40\x5B\x60\x7B\x2C\x3A\x2F\x7E"s, "%2C%5E%7F%FF%00%C1%E1%DA%40%5B%60%7B%2C%3A%2F~",
       "high bytes that look like letters once folded"},
      {"0123456789abcdef1234567/xy", "0123456789abcdef1234567%2Fxy", "an escape last in the half block"},
      {"12345678~_.-9:", "12345678~_.-9%3A", "a half block, then the bytes one by one"},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(GetParam().percent(c.text), c.expected) << c.comment;
}

TEST_P(Encoding, PercentEncodeEveryByteAtEveryPlaceOfALongText) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool passes =
        std::isalnum(c, std::locale::classic()) || std::string_view("-._~").find(c) != std::string_view::npos;
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
    for (std::size_t at = 0; at < 27; ++at) {
      std::string text(27, 'q');
      text[at] = c;
      const std::string expected =
          text.substr(0, at) + (passes ? std::string(1, c) : std::string(escaped)) + text.substr(at + 1);
      EXPECT_EQ(GetParam().percent(text), expected) << byte << " at " << at;
    }
  }
}

// Texts of every length up to three blocks go through blocks of sixteen, a half of eight, a group
// of four and the last bytes one by one, in every mix; a blank and a byte of UTF-8 at each place,
// in a key and in a value, must come out in place and the rest unchanged.
TEST_P(Encoding, EncodeQueryStringEscapesAtEveryPlaceOfTextsOfEveryLength) {
  const struct {
    char byte;
    const char* escaped;
  } escapes[] = {{' ', "%20"}, {'\xE9', "%E9"}};
  for (const auto& escape : escapes) {
    for (std::size_t size = 1; size <= 48; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'k');
        text[at] = escape.byte;
        const std::string encoded = text.substr(0, at) + escape.escaped + text.substr(at + 1);
        EXPECT_EQ(GetParam().query({{text, "v"}, {"a", text}}), encoded + "=v&a=" + encoded)
            << "size " << size << " at " << at;
      }
    }
  }
}

// Every byte escaping, at every length: each block stores its groups at their widest.
TEST_P(Encoding, EncodeQueryStringTextsThatEscapeThroughout) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string text;
    std::string expected;
    for (std::size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(0x80 + i * 3);
      text += static_cast<char>(byte);
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      expected += escaped;
    }
    EXPECT_EQ(GetParam().query({{"x", text}}), "x=" + expected) << size;
  }
}

TEST_P(Encoding, PercentEncodeATextWhoseEscapedSizeNoStringHoldsIsRefusedBeforeItIsRead) {
  // The size alone decides; the bytes behind the first are never read. Three times the last
  // size wraps around to 2: without the check the text would be escaped into a buffer of 2.
  const char byte = 'a';
  for (const std::size_t size :
       {std::string().max_size(), std::string().max_size() / 3 + 1, std::numeric_limits<std::size_t>::max() / 3 + 1})
    EXPECT_THROW(GetParam().percent(std::string_view(&byte, size)), std::length_error) << size;
}

TEST_P(Encoding, EncodeQueryStringJoinsEncodedPairsInOrder) {
  const struct {
    QueryParameters parameters;
    std::string expected;
    const char* comment;
  } cases[] = {
      {{}, "", "an empty list"},
      {{{"ea", "ClientUpdate"}}, "ea=ClientUpdate", "one pair"},
      {{{"v", "1"}, {"t", "event"}, {"ec", "Scan"}}, "v=1&t=event&ec=Scan", "three pairs, two &"},
      {{{"", ""}, {"a", "b"}}, "=&a=b", "an empty first pair still gives its = and the next its &"},
      {{{"", ""}, {"", ""}}, "=&=", "two empty pairs"},
      {{{"a b", "c&d=e"}, {"a b", "x"}}, "a%20b=c%26d%3De&a%20b=x", "keys are escaped too, and may repeat"},
      {{{"k", std::string(1100, 'x') + " "}},
       "k=" + std::string(1100, 'x') + "%20",
       "a hit too large to encode in place"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetParam().query(c.parameters), c.expected) << c.comment;
}

// The shuffles are built into every x86 build, 32-bit ones included, and taken wherever the
// processor says it has SSSE3; elsewhere the portable loop is all there is.
TEST(EncodingWay, ShufflesAreTakenWhereTheProcessorHasThem) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  __builtin_cpu_init();
  EXPECT_EQ(detail::EncodesByShuffles(), __builtin_cpu_supports("ssse3") != 0);
#else
  EXPECT_FALSE(detail::EncodesByShuffles());
#endif
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
