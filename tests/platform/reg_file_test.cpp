#include "platform/emulated/format/registry_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/portable/utf_strings.h"
#include "platform/registry_port.h"

namespace vtx::platform::emulated {
namespace {

using format::ParseRegFile;

// The span only points into the string, so the string must live until the parser returns. A
// temporary built in the same call expression lasts long enough.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// Walks down from the root one key at a time and gives null when a key on the path or the value
// itself is missing. An empty path looks in the root key, and an empty name asks for the default
// value. The pointer leads into the hive and must not outlive it.
const RegistryValue* Find(const RegistryHive& hive, RegistryRoot root, const std::vector<std::u16string>& path,
                          std::u16string_view name) {
  const RegistryKeyNode* node = &hive.Root(root);
  for (const std::u16string& key : path) {
    node = node->FindSubkey(key);
    if (node == nullptr) return nullptr;
  }
  return node->FindValue(name);
}

TEST(RegFile, ReadsEveryValueFormOfAnExport) {
  // With the C++ escapes removed, the text value reads "C:\\Program Files\\a \"b\"", where the
  // file format has its own escapes for backslash and quote. The "Wide" list is broken by a
  // trailing backslash and goes on after the indent of the next line. The empty "hex:" list is a
  // valid value with no bytes.
  const std::string text = kHeader +
                           "; a comment\r\n"
                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test Key]\r\n"
                           "\"Text\"=\"C:\\\\Program Files\\\\a \\\"b\\\"\"\r\n"
                           "@=\"default\"\r\n"
                           "\"Count\"=dword:0000012a\r\n"
                           "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                           "\"Wide\"=hex(b):01,02,03,04,\\\r\n"
                           "  05,06,07,08\r\n"
                           "\"Bytes\"=hex:\r\n"
                           "\r\n"
                           "[hkey_classes_root\\Thing]\r\n"
                           "\"X\"=dword:1\r\n";
  RegistryHive hive;
  const auto error = ParseRegFile(Bytes(text), hive);
  // The message is evaluated only when the assertion fails, that is, when there is an error to
  // dereference.
  ASSERT_FALSE(error) << error->line << ": " << error->reason;

  // Spelled differently from "SOFTWARE\Test Key" in the text, since keys and value names are found
  // without regard to case.
  const std::vector<std::u16string> key = {u"software", u"TEST KEY"};
  const RegistryValue* value = Find(hive, RegistryRoot::kLocalMachine, key, u"text");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->type, kRegSz);
  const std::u16string expected = u"C:\\Program Files\\a \"b\"";
  // Text is stored as UTF-16 with its terminating null: 22 characters and the null give 23 units,
  // or 46 bytes.
  ASSERT_EQ(value->data.size(), (expected.size() + 1) * 2);
  // Each unit is stored low byte first, and for these ASCII characters the low byte at the even
  // offset is the whole character.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(value->data[2 * i], expected[i]);

  const RegistryValue* default_value = Find(hive, RegistryRoot::kLocalMachine, key, u"");
  ASSERT_NE(default_value, nullptr);
  // "default" has 7 characters, so with the null there are 8 units of 2 bytes.
  EXPECT_EQ(default_value->data.size(), 16u);

  struct Expected {
    std::u16string_view name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
  };
  // A dword is written as a number but stored little-endian, so 0000012a becomes 2a 01 00 00. The
  // hex forms list bytes already in storage order and are kept as they stand, including the null
  // that ends "Expand".
  const Expected expected_values[] = {
      {u"Count", kRegDword, {0x2a, 0x01, 0, 0}},
      {u"Expand", kRegExpandSz, {0x25, 0, 0x41, 0, 0x25, 0, 0, 0}},
      {u"Wide", kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"Bytes", kRegBinary, {}},
  };
  for (const Expected& row : expected_values) {
    const RegistryValue* found = Find(hive, RegistryRoot::kLocalMachine, key, row.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, row.type);
    EXPECT_EQ(found->data, row.data);
  }
  // The classes root is HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
  EXPECT_NE(Find(hive, RegistryRoot::kLocalMachine, {u"SOFTWARE", u"Classes", u"Thing"}, u"X"), nullptr);
}

TEST(RegFile, ReadsUtf16ExportsWithTheirByteOrderMark) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\K\u00e9y]\r\n\"V\"=\"\u00fc\"\r\n";
  // The mark FF FE announces UTF-16 with the low byte first, which is the order in which the loop
  // writes each unit.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  RegistryHive hive;
  ASSERT_FALSE(ParseRegFile(Bytes(bytes), hive));
  const RegistryValue* value = Find(hive, RegistryRoot::kCurrentUser, {u"K\u00e9y"}, u"V");
  ASSERT_NE(value, nullptr);
  // The letter U+00FC is stored as FC 00, followed by the two bytes of the terminating null.
  EXPECT_EQ(value->data, (std::vector<std::uint8_t>{0xFC, 0, 0, 0}));
}

// Exports appended to one another (as `type a.reg b.reg > all.reg` leaves them, each file
// with its byte-order mark): every header starts a new export, and of two lines for one value
// the later wins, across exports as within one.
TEST(RegFile, ReadsExportsAppendedToOneAnother) {
  // Every call writes a mark of its own, so joining two results leaves the second mark in the
  // middle of the bytes, where the parser has to accept it before a header.
  const auto utf16 = [](std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // In each case the second export names the same key and value in lower case. It must therefore
  // overwrite V, turning 1 into 3, and leave W at 2, which shows that the two exports are merged
  // and the key is not replaced.
  const Case cases[] = {
      {"UTF-8 without marks", kHeader + "[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:1\r\n\"W\"=dword:2\r\n\r\n" + kHeader +
                                  "[HKEY_CURRENT_USER\\a]\r\n\"v\"=dword:3\r\n"},
      {"UTF-8, the second with its mark",
       kHeader + "[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:1\r\n\"W\"=dword:2\r\n\xEF\xBB\xBF" + kHeader +
           "[HKEY_CURRENT_USER\\a]\r\n\"v\"=dword:3\r\n"},
      {"UTF-16, each with its mark",
       utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"V\"=dword:1\r\n"
             u"\"W\"=dword:2\r\n\r\n") +
           utf16(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n\"v\"=dword:3\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegistryHive hive;
    const auto error = ParseRegFile(Bytes(c.bytes), hive);
    ASSERT_FALSE(error) << error->line << ": " << error->reason;
    const RegistryValue* v = Find(hive, RegistryRoot::kCurrentUser, {u"A"}, u"V");
    const RegistryValue* w = Find(hive, RegistryRoot::kCurrentUser, {u"A"}, u"W");
    ASSERT_TRUE(v != nullptr && w != nullptr);
    EXPECT_EQ(v->data, (std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(w->data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
  }

  // The second export's values belong to its own key lines, not to the last key of the first.
  RegistryHive hive;
  const auto error = ParseRegFile(Bytes(kHeader + "[HKEY_CURRENT_USER\\A]\r\n" + kHeader + "\"V\"=dword:1\r\n"), hive);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 6u);
  EXPECT_EQ(error->reason, "a value line before the first key line");
}

TEST(RegFile, RefusesMalformedLinesNamingTheLine) {
  struct Case {
    const char* comment;
    std::string text;
    std::size_t line;
  };
  const std::string key = "[HKEY_LOCAL_MACHINE\\K]\n";
  const Case cases[] = {
      {"no header", "[HKEY_LOCAL_MACHINE\\K]\n", 1},
      {"the old header", "REGEDIT4\n", 1},
      {"value before any key", kHeader + "\"A\"=\"b\"\n", 3},
      {"unknown root", kHeader + "[HKEY_NOWHERE\\K]\n", 3},
      {"key line not closed", kHeader + "[HKEY_LOCAL_MACHINE\\K\n", 3},
      {"empty key name", kHeader + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 3},
      {"key deletion", kHeader + "[-HKEY_LOCAL_MACHINE\\K]\n", 3},
      {"value deletion", kHeader + key + "\"A\"=-\n", 4},
      {"unquoted backslash in text", kHeader + key + "\"A\"=\"C:\\Program\"\n", 4},
      {"text not closed", kHeader + key + "\"A\"=\"abc\n", 4},
      {"text after the closing quote", kHeader + key + "\"A\"=\"abc\" x\n", 4},
      {"no equals sign", kHeader + key + "\"A\" \"b\"\n", 4},
      {"dword too long", kHeader + key + "\"A\"=dword:123456789\n", 4},
      {"dword not hexadecimal", kHeader + key + "\"A\"=dword:12g4\n", 4},
      {"byte of three digits", kHeader + key + "\"A\"=hex:123\n", 4},
      {"byte list ends with a comma", kHeader + key + "\"A\"=hex:12,\n", 4},
      {"bad type", kHeader + key + "\"A\"=hex(z):12\n", 4},
      {"continuation past the end", kHeader + key + "\"A\"=hex:12,\\\n", 4},
      {"bad byte on a continuation line", kHeader + key + "\"A\"=hex:12,\\\n  34,zz\n", 5},
      {"unknown data", kHeader + key + "\"A\"=qword:1\n", 4},
      {"stray text", kHeader + key + "hello\n", 4},
      {"odd UTF-16", "\xFF\xFE\x41", 1},
  };
  // Only the line number is compared exactly; the reason merely has to say something, so its
  // wording can change without touching this table.
  for (const Case& c : cases) {
    RegistryHive hive;
    const auto error = ParseRegFile(Bytes(c.text), hive);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->line, c.line) << c.comment << ": " << error->reason;
    EXPECT_FALSE(error->reason.empty()) << c.comment;
  }
}

// A message shows the file's text with its invisible characters by name, so that a line with a
// byte-order mark or a control in front does not read like the valid line it follows.
TEST(RegFile, MessagesShowInvisibleCharactersByName) {
  struct Case {
    const char* comment;
    std::string text;
    std::string reason;
  };
  const std::string key = "[HKEY_LOCAL_MACHINE\\K]\r\n";
  const Case cases[] = {
      {"byte-order mark before a key line", kHeader + "\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\K]\r\n",
       "expected a key line \"[...]\", a value line or a comment, found \"<U+FEFF>[HKEY_LOCAL_MACHINE\\K]\""},
      {"zero-width space and escape", kHeader + key + "\"A\"=\xE2\x80\x8B\x1B[1mdword:1\r\n",
       "unknown value data \"<U+200B><0x1B>[1mdword:1\""},
      {"tab, C1 control and an encoded surrogate (three U+FFFD: ED cannot take A0)",
       kHeader + "[HKEY_\tX\xC2\x85\xED\xA0\x80]\r\n",
       "unknown root key \"HKEY_<TAB>X<U+0085>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"visible text beyond the basic plane stays", kHeader + key + "\xF0\x9F\x98\x80\r\n",
       "expected a key line \"[...]\", a value line or a comment, found \"\xF0\x9F\x98\x80\""},
  };
  for (const Case& c : cases) {
    RegistryHive hive;
    const auto error = ParseRegFile(Bytes(c.text), hive);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->reason, c.reason) << c.comment;
  }
}

// A key name holds at most 255 characters (UTF-16 units, so a character beyond the basic plane
// counts twice); a longer one is refused with its line, as Windows refuses to make it.
TEST(RegFile, KeyNamesHoldAtMost255Characters) {
  struct Case {
    const char* comment;
    std::u16string name;
    bool accepted;
  };
  // Each of these characters takes two UTF-16 units, so 127 of them make 254. One letter more
  // reaches the limit of 255, and two letters pass it with 256.
  std::u16string pairs;
  for (int i = 0; i < 127; ++i) pairs += u"\U0001F600";
  const Case cases[] = {
      {"255 letters", std::u16string(255, u'n'), true},
      {"256 letters", std::u16string(256, u'n'), false},
      {"255 letters of two bytes", std::u16string(255, u'\u00E9'), true},
      {"127 pairs and a letter", pairs + u"n", true},
      {"127 pairs and two letters", pairs + u"nn", false},
      {"hostile length", std::u16string(1 << 20, u'n'), false},
  };
  for (const Case& c : cases) {
    const std::string text = kHeader + "; long\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + portable::ToUtf8(c.name) +
                             "\\Sub]\r\n\"V\"=dword:7\r\n";
    RegistryHive hive;
    const auto error = ParseRegFile(Bytes(text), hive);
    if (!c.accepted) {
      ASSERT_TRUE(error) << c.comment;
      EXPECT_EQ(error->line, 4u) << c.comment;
      // Only the beginning is compared, because the offending name follows it.
      EXPECT_EQ(error->reason.rfind("a key name longer than 255 characters: \"", 0), 0u)
          << c.comment << ": " << error->reason;
      // Even the name of 1048576 letters must give a short message, so the parser may quote only a
      // part of it.
      EXPECT_LT(error->reason.size(), 200u) << c.comment;
      continue;
    }
    ASSERT_FALSE(error) << c.comment << ": " << error->reason;
    EXPECT_NE(Find(hive, RegistryRoot::kLocalMachine, {u"SOFTWARE", c.name, u"Sub"}, u"V"), nullptr) << c.comment;
  }
}

// "[ROOT\k\k...]" with `levels` names below the root.
std::string DeepKeyLine(const std::string& root, std::size_t levels) {
  std::string line = "[" + root;
  for (std::size_t i = 0; i < levels; ++i) line += "\\k";
  return line + "]\r\n";
}

TEST(RegFile, KeysLieAtMost512LevelsBelowTheirHive) {
  struct Case {
    const char* comment;
    std::string root;
    std::size_t levels;  // names written after the root
    bool accepted;
  };
  // The limit counts keys below the root of the hive that is really stored into, not the names
  // written in the line. "HKCU" also shows that the short form of a root is accepted.
  const Case cases[] = {
      {"HKLM at the limit", "HKEY_LOCAL_MACHINE", 512, true},
      {"HKLM one deeper", "HKEY_LOCAL_MACHINE", 513, false},
      {"HKCU at the limit", "HKCU", 512, true},
      // HKEY_CLASSES_ROOT\X is HKEY_LOCAL_MACHINE\SOFTWARE\Classes\X: two levels are taken.
      {"HKCR at the limit", "HKEY_CLASSES_ROOT", 510, true},
      {"HKCR one deeper", "HKEY_CLASSES_ROOT", 511, false},
      {"hostile depth", "HKEY_LOCAL_MACHINE", 300000, false},
  };
  for (const Case& c : cases) {
    const std::string text = kHeader + "; deep\r\n" + DeepKeyLine(c.root, c.levels) + "\"Deepest\"=dword:7\r\n";
    RegistryHive hive;
    const auto error = ParseRegFile(Bytes(text), hive);
    if (!c.accepted) {
      ASSERT_TRUE(error) << c.comment;
      EXPECT_EQ(error->line, 4u) << c.comment;
      EXPECT_EQ(error->reason, "a key path deeper than 512 levels below its hive's root") << c.comment;
      continue;
    }
    ASSERT_FALSE(error) << c.comment << ": " << error->reason;
    // The path as it lies in the hive, always 512 keys long. For the classes root the first two
    // are SOFTWARE and Classes, and the 510 written names fill the rest.
    std::vector<std::u16string> path(512, u"k");
    if (c.root == "HKEY_CLASSES_ROOT") path[0] = u"SOFTWARE", path[1] = u"Classes";
    const RegistryRoot root = c.root == "HKCU" ? RegistryRoot::kCurrentUser : RegistryRoot::kLocalMachine;
    const RegistryValue* deepest = Find(hive, root, path, u"Deepest");
    ASSERT_NE(deepest, nullptr) << c.comment;
    EXPECT_EQ(deepest->data, (std::vector<std::uint8_t>{7, 0, 0, 0})) << c.comment;
  }  // each hive, at the limit, is torn down here
}

TEST(RegFile, ATreeOfAnyDepthIsTornDownWithoutExhaustingTheStack) {
  // Deeper than any file may make it: a recursive teardown of this many levels overflows the
  // stack of every thread the tests run on.
  constexpr std::size_t kLevels = 250000;
  // Held by pointer so that the test chooses the moment of destruction, after the tree has been
  // checked.
  auto hive = std::make_unique<RegistryHive>();
  RegistryKeyNode* node = &hive->Root(RegistryRoot::kLocalMachine);
  for (std::size_t i = 0; i < kLevels; ++i) {
    // A second subkey on every level keeps the tree from being a plain chain, so the teardown also
    // has to cope with keys that have siblings. Built through the nodes directly, the tree does
    // not pass the parser's depth limit.
    node->Subkey(u"sibling");
    node = &node->Subkey(u"k");
  }
  node->SetValue(u"Deepest", RegistryValue{kRegDword, {1, 0, 0, 0}});
  const RegistryKeyNode* walked = &hive->Root(RegistryRoot::kLocalMachine);
  // Goes down in a loop, since a recursive search would need as much stack as the teardown this
  // test is about. It stops at the first missing key, which the assertion then reports.
  for (std::size_t i = 0; i < kLevels && walked != nullptr; ++i) walked = walked->FindSubkey(u"K");
  ASSERT_NE(walked, nullptr);
  EXPECT_NE(walked->FindValue(u"deepest"), nullptr);
  hive.reset();  // the fault shows as a crash here
}

}  // namespace
}  // namespace vtx::platform::emulated
