#include "translation/query_string.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace vtx::event_manager::google_analytics {
namespace {

struct EncodeCase {
  std::string text;
  std::string expected;
  const char* comment;
};

TEST(PercentEncode, UnreservedBytesPassAndEveryOtherIsEscaped) {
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
  for (const EncodeCase& c : cases) EXPECT_EQ(PercentEncode(c.text), c.expected) << c.comment;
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

TEST(PercentEncode, EveryByteAsTheClassicLocaleClassifiesItWhateverTheProcessLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GenerousCtype));
  std::setlocale(LC_ALL, "");
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool passes = std::isalnum(c, std::locale::classic()) || std::string_view("-._~").find(c) != std::string_view::npos;
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
    EXPECT_EQ(PercentEncode(std::string(1, c)), passes ? std::string(1, c) : std::string(escaped)) << byte;
  }
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);
}

TEST(EncodeQueryString, JoinsEncodedPairsInOrder) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeQueryString(c.parameters), c.expected) << c.comment;
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
