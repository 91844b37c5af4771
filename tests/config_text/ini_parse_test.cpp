// IniDocument::Parse and the lookups, from raw bytes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "config_text/ini_document.h"
#include "config_text/ini_text.h"
#include "ini_dump.h"
#include "frame/text_conversion.h"

namespace vtx {
namespace {

using test::Bytes;
using test::DumpIni;

struct ParseCase {
  std::string bytes;
  std::string expected;
  const char* comment;
};

TEST(IniParse, LineRules) {
  using namespace std::string_literals;
  const ParseCase cases[] = {
      {"", "", "an empty file"},
      {"[A]\nk=v", "[A]\n", "a last line without a line feed is not read"},
      {"[A]\nk=v\n", "[A]\nk=v\n", "with the line feed it is"},
      {"[A]\r\nk=v\r\n", "[A]\nk=v\n", "carriage return and line feed"},
      {"[A]\nk=v\r\r\n", "[A]\nk=v\r\n", "only one carriage return is dropped"},
      {"[A]\r\r\nk=v\n", "", "a header followed by a carriage return is no header"},
      {"[common]\nKey=1\n[COMMON]\nKEY=2\nother=3\n", "[common]\nKey=2\nother=3\n",
       "names in other case: the same section and key, the first spelling, the last value"},
      {"[A]\na=b=c\n=empty key\n", "[A]\n=empty key\na=b=c\n", "split at the first =; the empty key"},
      {"[A]\n;x=1\n#y=2\n\n\r\nk=v\n", "[A]\nk=v\n", "comments and empty lines"},
      {"k=before\n[A]\nk=v\n", "[A]\nk=v\n", "a key line before the first header"},
      {"[A]\nno equals sign\n[x\n", "[A]\n", "lines without = are ignored"},
      {"[A]\n[x=1\n", "[A]\n[x=1\n", "an unclosed header with = is a key line"},
      {"[ A ]\n k = v \n", "[ A ]\n k = v \n", "nothing is trimmed"},
      {"[]\nk=v\n", "[]\nk=v\n", "[] names the section called by the empty text"},
      {"[a.b]\nx=1\n[a]\ny=2\n", "[a]\ny=2\n[a.b]\nx=1\n", "dots nest"},
      {"[a..b]\nx=1\n", "[a]\n[a.]\n[a..b]\nx=1\n", "an empty piece between dots"},
      {"[A]\nk=1\n[B]\n[A]\nk2=2\n", "[A]\nk=1\nk2=2\n[B]\n", "a repeated header continues its section"},
      {"[A]\nk=v\0w\n"s, "[A]\nk=v\0w\n"s, "a NUL is an ordinary character"},
      {"[A]\nk=\xC3\n", "[A]\nk=\xEF\xBF\xBD\n", "ill-formed UTF-8 becomes U+FFFD"},
      {"[A]\nk=\xE2\n", "[A]\nk=\xEF\xBF\xBD\n", "a sequence cut short by the end keeps the last line"},
      {"[A]\nk=\xF0\r\n", "[A]\nk=\xEF\xBF\xBD\n", "and its carriage return"},
      {"\xEF\xBB\xBF[A]\nk=v\n", "[A]\nk=v\n", "a UTF-8 byte-order mark is skipped"},
      {"\xEF\xBB[A]\nk=v\n", "", "half a byte-order mark is text: the header is no header"},
  };
  for (const ParseCase& c : cases) {
    IniDocument document;
    document.Parse(Bytes(c.bytes));
    EXPECT_EQ(DumpIni(document), c.expected) << c.comment;
  }
}

std::string Utf16Bytes(const std::u16string& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

TEST(IniParse, TheFourEncodingsGiveTheSameDocument) {
  const std::u16string text = u"[Common]\r\nName=Caf\u00E9 \U0001F600\r\n[product.parts.current]\r\nprogram=12.0.1\r\n";
  const std::string utf8 = to_narrow(text);
  const std::string encodings[] = {utf8,
                                   "\xEF\xBB\xBF" + utf8,
                                   Utf16Bytes(text, false),
                                   Utf16Bytes(text, true),
                                   Utf16Bytes(text, false) + "X",
                                   Utf16Bytes(text, true) + "X"};
  IniDocument expected;
  expected.Parse(Bytes(utf8));
  ASSERT_EQ(expected.Section(u"common").GetString(u"name", u""), u"Caf\u00E9 \U0001F600");
  for (const std::string& bytes : encodings) {
    IniDocument document;
    document.Parse(Bytes(bytes));
    EXPECT_EQ(DumpIni(document), DumpIni(expected)) << "first bytes " << std::hex << (bytes[0] & 0xFF);
  }
}

TEST(IniParse, ShortBuffersAreEightBitText) {
  for (const std::string bytes : {"", "\xFF", "\xFE", "[", "\xFF\xFE", "\xFE\xFF"}) {
    IniDocument document;
    document.Parse(Bytes(bytes));
    EXPECT_TRUE(document.sections.empty());
  }
}

TEST(IniParse, ParseReplacesTheContent) {
  IniDocument document;
  document.Parse(Bytes("[A]\nk=v\n"));
  document.Parse(Bytes("[B]\nx=y\n"));
  EXPECT_EQ(DumpIni(document), "[B]\nx=y\n");
}

// Headers in a row that share their first pieces, spelt alike or not, name the same sections as
// headers read each on its own would.
TEST(IniParse, HeadersSharingTheirFirstPiecesNameTheSameSections) {
  const ParseCase cases[] = {
      {"[a.b]\nk=1\n[a.c]\nk=2\n[a.b.d]\nk=3\n[a]\nk=4\n[a.b]\nk=5\n",
       "[a]\nk=4\n[a.b]\nk=5\n[a.b.d]\nk=3\n[a.c]\nk=2\n", "deeper, shallower and reopened"},
      {"[x.Y]\nk=1\n[X.y.z]\nk=2\n[x.y]\nk=3\n", "[x]\n[x.Y]\nk=3\n[x.Y.z]\nk=2\n",
       "the same pieces in other letter case"},
      {"[ab.c]\nk=1\n[a.c]\nk=2\n[ab.cd]\nk=3\n", "[a]\n[a.c]\nk=2\n[ab]\n[ab.c]\nk=1\n[ab.cd]\nk=3\n",
       "a piece that begins like the last one"},
      {"[a..b]\nk=1\n[a.]\nk=2\n[a..b]\nk=3\n", "[a]\n[a.]\nk=2\n[a..b]\nk=3\n", "empty pieces"},
      {"[p.q]\nk=1\n[r]\nk=2\n[p.q]\nk=3\nnot a key\n[p.q.s]\nk=4\n", "[p]\n[p.q]\nk=3\n[p.q.s]\nk=4\n[r]\nk=2\n",
       "another section between"},
  };
  for (const ParseCase& c : cases) {
    IniDocument document;
    document.Parse(Bytes(c.bytes));
    EXPECT_EQ(DumpIni(document), c.expected) << c.comment;
  }
}

// A table past the size that is scanned, filled out of order in a few places, is put in order
// and finds every name; so is one out of order everywhere.
TEST(IniParse, LargeTablesOutOfOrderAreOrdered) {
  struct OrderCase {
    std::vector<std::string> names;  // in the order of the headers
    std::vector<std::u16string> expected;
  };
  const OrderCase cases[] = {
      {{"m5", "m6", "m7", "m8", "m9", "n0", "n1", "n2", "n3", "a1", "A2", "b1", "m0", "z9", "c5"},
       {u"a1", u"A2", u"b1", u"c5", u"m0", u"m5", u"m6", u"m7", u"m8", u"m9", u"n0", u"n1", u"n2", u"n3", u"z9"}},
      {{"p0", "p1", "p2", "x01", "x02", "x03", "x04", "x05", "x06", "x07", "x08", "x09", "a"},
       {u"a", u"p0", u"p1", u"p2", u"x01", u"x02", u"x03", u"x04", u"x05", u"x06", u"x07", u"x08", u"x09"}},
      {{"s12", "s11", "s10", "s9", "s8", "s7", "s6", "s5", "s4", "s3", "s2", "s1", "s0", "S13"},
       {u"s0", u"s1", u"s10", u"s11", u"s12", u"S13", u"s2", u"s3", u"s4", u"s5", u"s6", u"s7", u"s8", u"s9"}},
      // Eight names the small table takes in place, then the rest mostly last to first, all with a
      // long first part in common: names that are the start of others, three alike for their next
      // eight units and in none of their orders, "_" before a capital (which folds above it), a
      // unit past ASCII.
      {{"commonprefix~0", "commonprefix~1", "commonprefix~2",         "commonprefix~3",       "commonprefix~4",
        "commonprefix~5", "commonprefix~6", "commonprefix~7",         "commonprefix\xC3\xA9", "commonprefixZZ",
        "commonprefixz",  "commonprefixb",  "commonprefixaaaaaaaaay", "commonprefixaaaaaaaa", "commonprefixaaaaaaaaaz",
        "commonprefixA",  "commonprefix_a", "commonprefix9",          "commonprefix10",       "commonprefix1",
        "commonprefix"},
       {u"commonprefix",           u"commonprefix1",  u"commonprefix10",       u"commonprefix9",
        u"commonprefix_a",         u"commonprefixA",  u"commonprefixaaaaaaaa", u"commonprefixaaaaaaaaay",
        u"commonprefixaaaaaaaaaz", u"commonprefixb",  u"commonprefixz",        u"commonprefixZZ",
        u"commonprefix~0",         u"commonprefix~1", u"commonprefix~2",       u"commonprefix~3",
        u"commonprefix~4",         u"commonprefix~5", u"commonprefix~6",       u"commonprefix~7",
        u"commonprefix\u00E9"}},
  };
  for (const OrderCase& c : cases) {
    std::string text;
    for (const std::string& name : c.names) text += "[t." + name + "]\nk=" + name + "\n";
    IniDocument document;
    document.Parse(Bytes(text));
    const IniDocument& read = document;
    EXPECT_EQ(read.Section(u"t").SectionNames(), c.expected) << text;
    for (const std::string& name : c.names)
      EXPECT_EQ(to_narrow(read.Section(u"T").Section(to_wide(name)).GetString(u"k", u"-")), name) << name;
  }
}

// A table of values past the size that is scanned is filled without lookups and put right after
// the parse: of names equal but for case, one entry with the first spelling and the last value,
// wherever the later ones came; every name found in any case.
TEST(IniParse, LargeTablesOfValuesKeepOneEntryPerName) {
  struct ValuesCase {
    std::string lines;
    std::vector<std::u16string> key_names;
    std::vector<std::pair<std::u16string, std::u16string>> lookups;  // key, value ("-" for none)
  };
  const ValuesCase cases[] = {
      {"k05=a\nK03=b\nk10=c\nk01=d\nk07=e\nk02=f\nk09=g\nk04=h\nk06=i\nk08=j\nK05=last5\nk01=again\nk11=x\n"
       "K03=third\nk03=fourth\n",
       {u"k01", u"k02", u"K03", u"k04", u"k05", u"k06", u"k07", u"k08", u"k09", u"k10", u"k11"},
       {{u"K05", u"last5"},
        {u"k01", u"again"},
        {u"k03", u"fourth"},
        {u"K02", u"f"},
        {u"k11", u"x"},
        {u"k10", u"c"},
        {u"k12", u"-"}}},
      {"a01=1\na02=2\na03=3\na04=4\na05=5\na06=6\na07=7\na08=8\na09=9\na10=10\nA10=ten\na11=11\n",
       {u"a01", u"a02", u"a03", u"a04", u"a05", u"a06", u"a07", u"a08", u"a09", u"a10", u"a11"},
       {{u"A01", u"1"}, {u"a09", u"9"}, {u"a10", u"ten"}, {u"a11", u"11"}, {u"a1", u"-"}, {u"a12", u"-"}}},
      // Out of order everywhere, each name three times in other spellings.
      {"m9=1\nm8=1\nm7=1\nm6=1\nm5=1\nm4=1\nm3=1\nm2=1\nm1=1\nm0=1\nM9=2\nM8=2\nM7=2\nM6=2\nM5=2\nM4=2\nM3=2\n"
       "M2=2\nM1=2\nM0=2\nm9=3\nm7=3\nm5=3\nm3=3\nm1=3\n",
       {u"m0", u"m1", u"m2", u"m3", u"m4", u"m5", u"m6", u"m7", u"m8", u"m9"},
       {{u"M0", u"2"}, {u"m1", u"3"}, {u"m2", u"2"}, {u"M3", u"3"}, {u"m8", u"2"}, {u"m9", u"3"}}},
  };
  for (const ValuesCase& c : cases) {
    IniDocument document;
    document.Parse(Bytes("[s]\n" + c.lines));
    const IniDocument& s = std::as_const(document).Section(u"S");
    EXPECT_EQ(s.KeyNames(), c.key_names) << c.lines;
    for (const auto& [key, value] : c.lookups) EXPECT_EQ(s.GetString(key, u"-"), value) << to_narrow(key);
  }
}

TEST(IniParse, NamesNestNoDeeperThanTheLimit) {
  const auto name_of_depth = [](std::size_t depth) {
    std::u16string name = u"s";
    for (std::size_t i = 1; i < depth; ++i) name += u".s";
    return name;
  };
  const std::u16string deepest = name_of_depth(IniDocument::kMaxSectionDepth);
  const std::u16string too_deep = name_of_depth(IniDocument::kMaxSectionDepth + 2);
  IniDocument document;
  document.Parse(Bytes(to_narrow(u"[" + deepest + u"]\nk=deepest\n[" + too_deep + u"]\nk=too deep\n")));

  const IniDocument* section = &document;
  for (std::size_t depth = 1; depth < IniDocument::kMaxSectionDepth; ++depth) {
    ASSERT_EQ(section->SectionNames(), std::vector<std::u16string>{u"s"}) << "depth " << depth;
    section = &section->sections.at(u"s");
  }
  // The last level holds the deepest section and the rest of the longer name, dots and all.
  EXPECT_EQ(section->SectionNames(), (std::vector<std::u16string>{u"s", u"s.s.s"}));
  EXPECT_EQ(section->sections.at(u"s").GetString(u"k", u""), u"deepest");
  EXPECT_EQ(section->sections.at(u"s.s.s").GetString(u"k", u""), u"too deep");
  // A lookup by the long name finds what its header stored, in any letter case, read-only too.
  EXPECT_EQ(document.Section(too_deep).GetString(u"k", u""), u"too deep");
  std::u16string too_deep_in_capitals = too_deep;
  for (char16_t& unit : too_deep_in_capitals) unit = unit == u's' ? u'S' : unit;
  const IniDocument& read = document;
  EXPECT_EQ(read.Section(too_deep_in_capitals).GetString(u"k", u""), u"too deep");
  std::u16string deepest_capital_first = deepest;
  deepest_capital_first[0] = u'S';
  EXPECT_EQ(read.Section(deepest_capital_first).GetString(u"k", u""), u"deepest");
  EXPECT_EQ(read.Section(name_of_depth(IniDocument::kMaxSectionDepth - 1)).SectionNames(),
            (std::vector<std::u16string>{u"s", u"s.s.s"}));
  // One level more than the longer header: at the last level a name with dots of its own.
  EXPECT_EQ(read.Section(name_of_depth(IniDocument::kMaxSectionDepth + 3)).GetString(u"k", u"-"), u"-");

  // A name of a hundred thousand dots, as a lookup might take from a hostile value.
  IniDocument copy = document;
  copy.Section(std::u16string(100000, u'.'));
  EXPECT_EQ(copy.SectionNames(), (std::vector<std::u16string>{u"", u"s"}));
}

TEST(IniDocument, DottedNamesAddressNestedSectionsInLookupsToo) {
  IniDocument document;
  document.Parse(Bytes("[a.b]\nx=1\n"));
  EXPECT_EQ(document.Section(u"a").Section(u"b").GetInt(u"x", 0), 1);
  EXPECT_EQ(document.Section(u"A.B").GetInt(u"X", 0), 1);
  EXPECT_EQ(document.SectionNames(), std::vector<std::u16string>{u"a"});
  // A lookup of a missing section creates it empty: later SectionNames show it.
  EXPECT_EQ(document.Section(u"c.d").GetString(u"x", u"default"), u"default");
  EXPECT_EQ(document.SectionNames(), (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_EQ(document.Section(u"").SectionNames(), std::vector<std::u16string>{});
}

TEST(IniDocument, LookupsAndTheirDefaults) {
  IniDocument document;
  document.Parse(
      Bytes("[n]\nblank= 12\nletters=12abc\nword=abc\neleven=12345678901\nnegative=-3\nempty=\n"
            "Zeta=1\nalpha=2\nlargest=9223372036854775807\nsmallest=-9223372036854775808\n"
            "2^63=9223372036854775808\n2^64+5=18446744073709551621\n-2^64-5=-18446744073709551621\n"
            "huge=99999999999999999999999\n"));
  const IniDocument& n = document.Section(u"n");
  struct IntCase {
    const char16_t* key;
    std::int32_t int_value;
    std::int64_t int64_value;
  };
  const IntCase cases[] = {
      {u"blank", 12, 12},
      {u"letters", 12, 12},
      {u"word", -99, 0},
      {u"eleven", -99, 12345678901},
      {u"negative", -3, -3},
      {u"empty", -99, 0},
      {u"missing", -99, 0},
      {u"largest", -99, 9223372036854775807},
      {u"smallest", -99, std::numeric_limits<std::int64_t>::min()},
      // Beyond 64 bits: the default, not the value wrapped (the minimum, 5, -5) or cut to the limit.
      {u"2^63", -99, 0},
      {u"2^64+5", -99, 0},
      {u"-2^64-5", -99, 0},
      {u"huge", -99, 0},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(n.GetInt(c.key, -99), c.int_value) << to_narrow(c.key);
    EXPECT_EQ(n.GetInt64(c.key), c.int64_value) << to_narrow(c.key);
  }
  EXPECT_EQ(n.GetString(u"EMPTY", u"default"), u"");
  EXPECT_EQ(n.GetString(u"missing", u"default"), u"default");
  EXPECT_EQ(n.GetString(u"blan", u"default"), u"default");  // the whole key must match
  EXPECT_EQ(n.KeyNames(),
            (std::vector<std::u16string>{u"-2^64-5", u"2^63", u"2^64+5", u"alpha", u"blank", u"eleven", u"empty",
                                         u"huge", u"largest", u"letters", u"negative", u"smallest", u"word", u"Zeta"}));
}

TEST(IniDocument, ReadOnlyLookupsFindWhatTheGrowingOnesFindAndAddNothing) {
  IniDocument parsed;
  parsed.Parse(Bytes("[Common]\nKey=v1\n[product.parts.current]\nprogram=12\n"));
  const IniDocument& document = parsed;
  EXPECT_EQ(document.Section(u"common").GetStringView(u"KEY", u"d"), u"v1");
  EXPECT_EQ(document.Section(u"PRODUCT.parts.Current").GetStringView(u"program", u"d"), u"12");
  EXPECT_EQ(document.Section(u"common").GetStringView(u"missing", u"d"), u"d");
  EXPECT_EQ(document.Section(u"no.such.section").GetStringView(u"Key", u"d"), u"d");
  EXPECT_EQ(document.Section(u"product.missing").GetInt(u"x", 7), 7);
  // The missing sections asked for above were not created: the document is as parsed.
  EXPECT_EQ(DumpIni(parsed), "[Common]\nKey=v1\n[product]\n[product.parts]\n[product.parts.current]\nprogram=12\n");
}

TEST(IniDocument, CopiesAreIndependentValues) {
  IniDocument original;
  original.Parse(Bytes("[a.b]\nx=1\n"));
  IniDocument copy = original;
  copy.Section(u"a.b").values.at(u"x") = std::u16string(u"2");
  EXPECT_EQ(original.Section(u"a.b").GetInt(u"x", 0), 1);
  EXPECT_EQ(copy.Section(u"a.b").GetInt(u"x", 0), 2);
}

// Read-only lookups of a parsed document take whole names at once; sections added in front
// (which move every later one), a section copied over another (the same names, now at the places
// the other's had) and a section moved out must not make them answer anything but the tree's.
TEST(IniDocument, WholeNameLookupsFollowTheTreeAsItIsNow) {
  IniDocument document;
  document.Parse(Bytes("[b.c]\nk=b.c\n[y.c]\nk=y.c\n[y.c.d]\nk=y.c.d\n[X]\nk=x\n"));
  const IniDocument& read = document;
  struct LookupCase {
    const char16_t* section;
    const char16_t* expected;
  };
  const auto expect_lookups = [&read](std::initializer_list<LookupCase> cases, const char* when) {
    for (const LookupCase& c : cases)
      EXPECT_EQ(read.Section(c.section).GetString(u"k", u"-"), c.expected) << when << ": " << to_narrow(c.section);
  };
  expect_lookups({{u"B.C", u"b.c"},
                  {u"y.C.d", u"y.c.d"},
                  {u"x", u"x"},
                  {u"Y", u"-"},
                  {u"y.c.e", u"-"},
                  {u"y.c.d.e", u"-"},
                  {u"b.", u"-"},
                  {u"", u"-"}},
                 "as parsed");

  document.Section(u"a.C");
  expect_lookups({{u"b.c", u"b.c"}, {u"Y.C.D", u"y.c.d"}, {u"x", u"x"}, {u"A.c", u"-"}}, "after a section in front");
  EXPECT_EQ(read.Section(u"a").SectionNames(), std::vector<std::u16string>{u"C"});

  // One level down: y's sections after the new one moved, the levels above and below did not.
  document.Section(u"y.B").values.FindOrInsert(u"k") = std::u16string(u"y.b");
  expect_lookups({{u"y.c", u"y.c"}, {u"Y.c.D", u"y.c.d"}, {u"y.b", u"y.b"}, {u"y.c.b", u"-"}, {u"y.b.c", u"-"}},
                 "after a section in front one level down");
  EXPECT_EQ(document.Section(u"y.C.d").GetString(u"k", u"-"), u"y.c.d");
  EXPECT_EQ(read.Section(u"y").SectionNames(), (std::vector<std::u16string>{u"B", u"c"}));

  document.sections.at(u"x") = document.sections.at(u"y");
  document.Section(u"X.c.d").values.at(u"k") = std::u16string(u"copied");
  expect_lookups({{u"y.c.d", u"y.c.d"}, {u"x.c.d", u"copied"}, {u"x.c", u"y.c"}, {u"x", u"-"}}, "after the copy");

  const IniDocument taken = std::move(document.sections.at(u"b"));
  expect_lookups({{u"b.c", u"-"}, {u"y.c", u"y.c"}}, "after the move");
  EXPECT_EQ(taken.Section(u"C").GetString(u"k", u"-"), u"b.c");

  // A copy answers from the same tree as its original; each then goes its own way.
  IniDocument copy = document;
  document.Parse(Bytes("[y.c.d]\nk=parsed again\n"));
  EXPECT_EQ(std::as_const(copy).Section(u"y.c.d").GetString(u"k", u"-"), u"y.c.d");
  EXPECT_EQ(std::as_const(copy).Section(u"x.c.d").GetString(u"k", u"-"), u"copied");
  EXPECT_EQ(read.Section(u"y.c.d").GetString(u"k", u"-"), u"parsed again");
  EXPECT_EQ(read.Section(u"x.c.d").GetString(u"k", u"-"), u"-");
  // The creating lookup finds the same sections and makes the missing ones.
  EXPECT_EQ(copy.Section(u"Y.c.D").GetString(u"k", u"-"), u"y.c.d");
  copy.Section(u"y.c.new");
  EXPECT_EQ(copy.Section(u"y.c").SectionNames(), (std::vector<std::u16string>{u"d", u"new"}));
}

// Names come in any order and any number: the table keeps them in map order, finds each one in
// any letter case, and keeps finding them after sections are added between them later.
// A name and a number, appended piece by piece: GCC 12 warns falsely of overlapping copies in
// `"x" + std::to_string(n)`.
std::string Numbered(const char* prefix, int number) {
  std::string text(prefix);
  text.append(std::to_string(number));
  return text;
}

TEST(IniDocument, ManyNamesInAnyOrderStayOrderedAndFound) {
  std::string text;
  std::vector<std::u16string> expected_sections;
  for (int i = 99; i >= 0; --i) {
    const std::string name = Numbered("S", 100 + i);
    text.append("[").append(name).append("]\n");
    for (int k = 40; k >= 0; k -= 2)
      text.append("Key").append(std::to_string(100 + k)).append("=").append(std::to_string(i * 1000 + k)).append("\n");
    text.append("[").append(name).append("]\nKEY100=last\n");  // reopened: the first spelling, the last value
  }
  for (int i = 0; i < 100; ++i) expected_sections.push_back(to_wide(Numbered("S", 100 + i)));
  IniDocument document;
  document.Parse(Bytes(text));
  EXPECT_EQ(document.SectionNames(), expected_sections);
  const IniDocument& s150 = std::as_const(document).Section(u"s150");
  EXPECT_EQ(s150.KeyNames().front(), u"Key100");
  EXPECT_EQ(s150.KeyNames().size(), 21u);
  EXPECT_EQ(s150.GetStringView(u"key100", u"-"), u"last");
  EXPECT_EQ(s150.GetInt(u"KEY140", -1), 50040);
  EXPECT_EQ(s150.GetStringView(u"key141", u"-"), u"-");

  // Added between the parsed names: in order, and every name still found.
  document.Section(u"S150a").Section(u"inner");
  document.Section(u"A");
  std::vector<std::u16string> grown = expected_sections;
  grown.insert(grown.begin(), u"A");
  grown.insert(grown.begin() + 52, u"S150a");
  EXPECT_EQ(document.SectionNames(), grown);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(std::as_const(document).Section(to_wide(Numbered("s", 100 + i))).GetInt(u"key102", -1), i * 1000 + 2);
  EXPECT_EQ(std::as_const(document).Section(u"s150A.INNER").SectionNames(), std::vector<std::u16string>{});
}

// Small tables are scanned, larger ones indexed: every name stays found while a table grows past
// that, by parse and by the creating lookup, and names equal but for case stay one.
TEST(IniDocument, TablesOfEverySizeFindTheirNames) {
  for (int count = 1; count <= 20; ++count) {
    std::string text = "[s]\n";
    for (int i = 0; i < count; ++i)
      text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\nKEY" + std::to_string(i) + "=last\n";
    IniDocument document;
    document.Parse(Bytes(text));
    IniDocument& grown = document.Section(u"S");
    for (int i = 0; i < count; ++i) grown.Section(to_wide("Child" + std::to_string(i)));
    for (int i = 0; i < count; ++i) grown.Section(to_wide("CHILD" + std::to_string(i)));
    const IniDocument& s = std::as_const(document).Section(u"s");
    ASSERT_EQ(s.KeyNames().size(), static_cast<std::size_t>(count)) << count;
    ASSERT_EQ(s.SectionNames().size(), static_cast<std::size_t>(count)) << count;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(s.GetString(to_wide("key" + std::to_string(i)), u"-"), u"last") << count << " " << i;
      EXPECT_EQ(&s.Section(to_wide("child" + std::to_string(i))), &s.sections.at(to_wide("Child" + std::to_string(i))));
    }
    EXPECT_EQ(s.GetString(u"key" + to_wide(std::to_string(count)), u"-"), u"-") << count;
  }
}

// Names that differ in bit 5 of a unit that is no capital A-Z ("@" and "`", "[" and "{", the
// Latin-1 capitals and their small letters, ...) are different names, in indexed tables (more
// than eight names) of keys and of sections and in the index of whole section names alike.
TEST(IniDocument, NamesDifferingOutsideTheCapitalsAreDifferentNames) {
  const std::string pairs[][2] = {{"@", "`"}, {"[", "{"},    {"\\", "|"},
                                  {"^", "~"}, {"_", "\x7F"}, {"\xC3\x80", "\xC3\xA0"}};
  std::string text = "[s]\n";
  int value = 0;
  for (const auto& pair : pairs)
    for (const std::string& unit : pair) text += "k" + unit + "=" + std::to_string(++value) + "\n";
  value = 0;
  for (const auto& pair : pairs)
    for (const std::string& unit : pair) text += "[a" + unit + "]\nx=" + std::to_string(++value) + "\n";
  IniDocument document;
  document.Parse(Bytes(text));
  const IniDocument& parsed = document;
  ASSERT_EQ(parsed.Section(u"S").KeyNames().size(), 12u);
  ASSERT_EQ(parsed.SectionNames().size(), 13u);
  value = 0;
  for (const auto& pair : pairs)
    for (const std::string& unit : pair) {
      ++value;
      EXPECT_EQ(parsed.Section(u"s").GetInt(to_wide("K" + unit), 0), value) << unit;
      EXPECT_EQ(parsed.Section(to_wide("A" + unit)).GetInt(u"X", 0), value) << unit;
      EXPECT_EQ(document.Section(to_wide("a" + unit)).GetInt(u"x", 0), value) << unit;
    }
}

// A table of tens of thousands of values in any order: in order after the parse, one entry per
// name, every name found in any case (in a copy too), missing ones not, and a name added in place.
TEST(IniDocument, VeryLargeTablesOfValuesFindTheirNames) {
  constexpr int kKeys = 20000;
  // Five digits: "Key00042".
  const auto padded = [](const char* prefix, int number) {
    std::string digits = std::to_string(number);
    return std::string(prefix).append(5 - digits.size(), '0').append(digits);
  };
  std::string text = "[big]\n";
  // 7919 and 20000 have no common factor: every number once, scattered.
  for (int i = 0; i < kKeys; ++i) {
    const int key = (i * 7919) % kKeys;
    text += padded("Key", key) + "=" + std::to_string(key) + "\n";
    if (key % 2 == 0) text += padded("KEY", key) + "=last\n";
  }
  IniDocument document;
  document.Parse(Bytes(text));
  const IniDocument& big = std::as_const(document).Section(u"BIG");
  const std::vector<std::u16string> names = big.KeyNames();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kKeys));
  EXPECT_EQ(names.front(), u"Key00000");
  EXPECT_EQ(names[12345], u"Key12345");
  EXPECT_EQ(names.back(), u"Key19999");
  const IniDocument copy = document;
  const std::pair<std::u16string, std::u16string> lookups[] = {{u"key00000", u"last"},
                                                               {u"KEY00001", u"1"},
                                                               {u"Key12344", u"last"},
                                                               {u"kEy12345", u"12345"},
                                                               {u"key19999", u"19999"},
                                                               {u"key20000", u"-"},
                                                               {u"key0000", u"-"},
                                                               {u"key000000", u"-"},
                                                               {u"a", u"-"},
                                                               {u"zzz", u"-"},
                                                               {u"", u"-"}};
  for (const auto& [key, value] : lookups) {
    EXPECT_EQ(big.GetString(key, u"-"), value) << to_narrow(key);
    EXPECT_EQ(std::as_const(copy).Section(u"big").GetString(key, u"-"), value) << to_narrow(key);
  }

  IniDocument& grown = document.Section(u"big");
  EXPECT_EQ(std::u16string(grown.values.FindOrInsert(u"KEY00002")), u"last");
  grown.values.FindOrInsert(u"key10000a") = IniString(std::u16string(u"new"));
  const std::vector<std::u16string> grown_names = grown.KeyNames();
  ASSERT_EQ(grown_names.size(), static_cast<std::size_t>(kKeys + 1));
  EXPECT_EQ(grown_names[10001], u"key10000a");
  EXPECT_EQ(grown.GetString(u"Key10000A", u"-"), u"new");
  EXPECT_EQ(grown.GetString(u"key10001", u"-"), u"10001");
}

// A table of tens of thousands of sections, filled in order or scattered, with headers opened
// again in other case: one section per name, each found in any case through every level, and
// sections made later go in their place.
TEST(IniDocument, VeryLargeTablesOfSectionsFindTheirNames) {
  constexpr int kSections = 20000;
  const auto padded = [](const char* prefix, int number) {
    std::string digits = std::to_string(number);
    return std::string(prefix).append(5 - digits.size(), '0').append(digits);
  };
  struct OrderCase {
    int step;  // 1: in order; 7919, which shares no factor with 20000: every number once, scattered
    const char* comment;
  };
  for (const OrderCase& order : {OrderCase{1, "in order"}, OrderCase{7919, "scattered"}}) {
    std::string text;
    for (int i = 0; i < kSections; ++i) {
      const int section = (i * order.step) % kSections;
      text += "[top." + padded("S", section) + "]\nk=" + std::to_string(section) + "\n";
      // Every hundredth opened again, a thousand sections later, in capitals: the first spelling,
      // the last value.
      if (i >= 1000 && (i - 1000) % 100 == 0)
        text += "[TOP." + padded("S", ((i - 1000) * order.step) % kSections) + "]\nk=again\n";
    }
    IniDocument document;
    document.Parse(Bytes(text));
    const IniDocument& read = document;
    const std::vector<std::u16string> names = read.Section(u"top").SectionNames();
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kSections)) << order.comment;
    EXPECT_EQ(names.front(), u"S00000") << order.comment;
    EXPECT_EQ(names[12345], u"S12345") << order.comment;
    EXPECT_EQ(names.back(), u"S19999") << order.comment;
    // In order the sections opened again are 0, 100, ..., 18900; scattered, 7919 j % 20000 for
    // those j: 0, 7900 and 11900 among them, 1000 not.
    const bool in_order = order.step == 1;
    const std::pair<std::u16string, std::u16string> lookups[] = {
        {u"top.S00000", u"again"}, {u"TOP.s01000", in_order ? u"again" : u"1000"},
        {u"Top.S01050", u"1050"},  {u"top.s07900", u"again"},
        {u"top.S11900", u"again"}, {u"top.S07919", u"7919"},
        {u"top.S19999", u"19999"}, {u"top.S20000", u"-"},
        {u"top.S0000", u"-"},      {u"top.S000000", u"-"},
        {u"top.A", u"-"},          {u"top.zzz", u"-"},
    };
    for (const auto& [section, value] : lookups)
      EXPECT_EQ(read.Section(section).GetString(u"k", u"-"), value) << order.comment << " " << to_narrow(section);

    document.Section(u"top.S12345a").values.FindOrInsert(u"k") = std::u16string(u"new");
    document.Section(u"top.A");
    const std::vector<std::u16string> grown = read.Section(u"top").SectionNames();
    ASSERT_EQ(grown.size(), static_cast<std::size_t>(kSections + 2)) << order.comment;
    EXPECT_EQ(grown.front(), u"A") << order.comment;
    EXPECT_EQ(grown[12347], u"S12345a") << order.comment;
    EXPECT_EQ(read.Section(u"TOP.s12345A").GetString(u"k", u"-"), u"new") << order.comment;
    EXPECT_EQ(read.Section(u"top.S12346").GetString(u"k", u"-"), u"12346") << order.comment;
    EXPECT_EQ(read.Section(u"top.S00000").GetString(u"k", u"-"), u"again") << order.comment;
  }
}

// Names and values view the parsed text, which a copy, or a section taken out, keeps alive.
TEST(IniDocument, CopiesAndSectionsTakenOutOutliveTheirDocument) {
  IniDocument copy;
  IniDocument taken;
  {
    IniDocument original;
    original.Parse(Bytes("[a.b]\nx=parsed value\n[c]\ny=other\n"));
    copy = original;
    taken = std::move(original.sections.at(u"c"));
    original.Section(u"a.b").values.at(u"x") = std::u16string(u"changed");
    copy.Section(u"a").Section(u"b").values.at(u"x") = std::u16string(u"copied then changed");
    copy.Parse(Bytes("[a.b]\nx=parsed again\n"));
  }
  EXPECT_EQ(DumpIni(copy), "[a]\n[a.b]\nx=parsed again\n");
  EXPECT_EQ(DumpIni(taken), "y=other\n");
  IniDocument assigned;
  assigned.Section(u"s").values = taken.values;
  EXPECT_EQ(assigned.Section(u"S").GetString(u"Y", u""), u"other");
}

// A whole document moved keeps answering through its whole-name lookups after its source is
// gone; the one moved from is left empty, answering every default.
TEST(IniDocument, AMovedDocumentAnswersAndTheOneMovedFromIsEmpty) {
  IniDocument moved;
  {
    IniDocument original;
    original.Parse(Bytes("[a.b]\nx=1\n[c]\ny=2\n"));
    moved = std::move(original);
    const IniDocument& left = original;  // NOLINT(bugprone-use-after-move): what is left is asked on purpose
    EXPECT_EQ(left.Section(u"a.b").GetString(u"x", u"-"), u"-");
    EXPECT_EQ(left.SectionNames(), std::vector<std::u16string>{});
  }
  const IniDocument& read = moved;
  EXPECT_EQ(read.Section(u"A.B").GetString(u"x", u"-"), u"1");
  EXPECT_EQ(read.Section(u"c").GetString(u"Y", u"-"), u"2");
  EXPECT_EQ(DumpIni(moved), "[a]\n[a.b]\nx=1\n[c]\ny=2\n");
}

// The system's conversion takes an int length; longer texts are decoded in pieces, which must
// not change a single unit. Small pieces here stand for the 2 GiB ones. A sequence that the end
// of the text cuts short is one U+FFFD and takes nothing after it: a line feed stays.
TEST(IniText, DecodingInPiecesMatchesDecodingAtOnce) {
  const std::string texts[] = {
      "plain ascii text, long enough to be cut several times",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 mixed",
      "\xE2\x82\xE2\x82\xAC\xF0\x9F\x98\xC3",                          // truncated sequences before leads
      "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\xBF\xBF",              // only stray continuation bytes
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98",  // four-byte forms back to back
      "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF\xFE",                  // overlong, surrogate, beyond U+10FFFF
  };
  for (const std::string& text : texts) {
    const std::u16string at_once = detail::DecodeUtf8InPieces(test::Bytes(text), std::size_t{1} << 30);
    for (std::size_t piece = 4; piece <= 9; ++piece)
      EXPECT_EQ(detail::DecodeUtf8InPieces(test::Bytes(text), piece), at_once) << "pieces of " << piece;
  }

  const struct {
    std::string text;
    std::u16string decoded;
  } broken_ends[] = {
      {"k=\xE2\n", u"k=\uFFFD\n"},
      {"k=\xF0\x9F\n", u"k=\uFFFD\n"},
      {"k=\xF0\r\n", u"k=\uFFFD\r\n"},
      {"\xC3\xA9\xF0\na", u"\u00E9\uFFFD\na"},
      {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF\xFE",
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : broken_ends) {
    SCOPED_TRACE(c.text);
    for (std::size_t piece = 4; piece <= 9; ++piece)
      EXPECT_EQ(detail::DecodeUtf8InPieces(test::Bytes(c.text), piece), c.decoded) << "pieces of " << piece;
    EXPECT_EQ(DecodeIniText(test::Bytes(c.text)), c.decoded);
  }
}

// Whatever the bytes, parsing finishes, and what it stores keeps the line rules: no name holds a
// line feed, no key an "=", no section name a dot.
void ExpectWellFormed(const IniDocument& document) {
  for (const auto& [key, value] : document.values) {
    EXPECT_EQ(key.find(u'\n'), std::u16string::npos);
    EXPECT_EQ(key.find(u'='), std::u16string::npos);
    EXPECT_EQ(value.find(u'\n'), std::u16string::npos);
  }
  for (const auto& [name, section] : document.sections) {
    EXPECT_EQ(name.find_first_of(u"\n."), std::u16string::npos);
    ExpectWellFormed(section);
  }
}

TEST(IniParse, ArbitraryBytesParseSafely) {
  std::mt19937 random(20240611);
  const std::string seed = "\xFF\xFE[Common]\r\nkey=value\r\n[a.b.c]\nx==y\n;c\n#d\n[\n]\n=\n\xEF\xBB\xBF\xC3\n";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    if (round % 2 == 0) {
      bytes.resize(random() % 64);
      for (char& byte : bytes) byte = static_cast<char>(random());
    } else {
      bytes = seed.substr(random() % 3, std::string::npos);
      for (int flips = 0; flips < 4; ++flips) bytes[random() % bytes.size()] = "[]=.\n\r;#\xFE\xFF\0a"[random() % 12];
    }
    IniDocument document;
    document.Parse(Bytes(bytes));
    ExpectWellFormed(document);
  }
}

// The last line that no line feed ends, which the parse does not read: its length in bytes of the
// file and its text within a bound, in each encoding, for every section and copy of the document.
struct DroppedCase {
  const char* name;
  std::string bytes;
  std::uint64_t length;
  std::u16string text;
};

TEST(IniParse, ReportsTheLastLineItDidNotRead) {
  const std::string long_tail(300, 'x');
  const DroppedCase cases[] = {
      {"utf-8", "[a]\nk=v\nlate=1", 6, u"late=1"},
      {"utf-8 ended", "[a]\nk=v\n", 0, u""},
      {"utf-8 empty", "", 0, u""},
      {"utf-8 mark alone", "\xEF\xBB\xBF", 0, u""},
      {"utf-8 mark and one line", "\xEF\xBB\xBFk=\xC3\xA7", 4, u"k=\u00E7"},
      // A mark after a line feed is text of the line, not a mark.
      {"utf-8 mark inside", "a\n\xEF\xBB\xBFz", 4, u"\uFEFFz"},
      {"utf-8 carriage return", "a\r\nb\r", 2, u"b\r"},
      // A lone lead byte is one replaced character of the line.
      {"utf-8 broken character", "a\nk=\xE2", 3, u"k=\uFFFD"},
      // Cut at 256 bytes, and before the character the cut goes through.
      {"utf-8 long", "\n" + std::string(255, 'y') + "\xC3\xA7" + long_tail, 557, std::u16string(255, u'y')},
      {"utf-16le",
       std::string("\xFF\xFE"
                   "a\0\n\0b\0c\0",
                   10),
       4, u"bc"},
      {"utf-16le ended",
       std::string("\xFF\xFE"
                   "a\0\n\0",
                   6),
       0, u""},
      // An odd last byte is dropped, as the decoding drops it.
      {"utf-16le odd byte",
       std::string("\xFF\xFE"
                   "a\0\n\0z",
                   7),
       0, u""},
      // 0A 0A is one unit, no line feed.
      {"utf-16le no feed in a unit",
       std::string("\xFF\xFE"
                   "\n\n",
                   4),
       2, u"\u0A0A"},
      {"utf-16le one line",
       std::string("\xFF\xFE"
                   "z\0",
                   4),
       2, u"z"},
      {"utf-16be",
       std::string("\xFE\xFF"
                   "\0a\0\n\0b",
                   8),
       2, u"b"},
      // 129 units are 258 bytes: 128 of them are shown.
      {"utf-16be long", std::string("\xFE\xFF\0\n", 4) + std::string(258, '\0').replace(1, 1, "q"), 258,
       u"q" + std::u16string(127, u'\0')},
  };
  for (const DroppedCase& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument document;
    document.Parse(Bytes(c.bytes));
    const IniDocument::DroppedLine dropped = document.DroppedLastLine(256);
    EXPECT_EQ(dropped.bytes, c.length);
    EXPECT_EQ(std::u16string(dropped.text), c.text);
    const IniDocument copy = document;
    EXPECT_EQ(copy.DroppedLastLine(256).bytes, c.length);
  }
}

TEST(IniParse, DroppedLastLineWithinBoundsAndOfSections) {
  IniDocument document;
  document.Parse(
      Bytes("[a.b]\nk=v\nk=\xF0\x9F\x98\x80"
            "end"));
  // The surrogate pair of the four-byte character stays whole.
  const struct {
    std::size_t most_bytes;
    std::u16string text;
  } bounds[] = {{0, u""}, {2, u"k="}, {5, u"k="}, {6, u"k=\U0001F600"}, {100, u"k=\U0001F600end"}};
  for (const auto& bound : bounds) {
    SCOPED_TRACE(bound.most_bytes);
    EXPECT_EQ(std::u16string(document.DroppedLastLine(bound.most_bytes).text), bound.text);
    EXPECT_EQ(document.DroppedLastLine(bound.most_bytes).bytes, 9u);
  }
  EXPECT_EQ(document.Section(u"a.b").DroppedLastLine(100).bytes, 9u);
  EXPECT_EQ(document.Section(u"a.b").GetString(u"k", u"-"), u"v");
  const IniDocument never_parsed;
  EXPECT_EQ(never_parsed.DroppedLastLine(100).bytes, 0u);
  EXPECT_TRUE(never_parsed.DroppedLastLine(100).text.empty());
}

}  // namespace
}  // namespace vtx
