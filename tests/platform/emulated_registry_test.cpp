#include "platform/emulated/emulated_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "machine_builder.h"
#include "platform/emulated/format/registry_export.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

using format::ParseRegFile;

// Reads a REG_SZ value's text through the port, or "-" with nothing found.
std::u16string TextAt(RegistryPort& registry, RegistryKey root, const char16_t* subkey, std::uint32_t view,
                      const char16_t* name = u"Where") {
  RegistryKey key = kNoRegistryKey;
  // A failed open and a failed read both end as "-", so a caller cannot tell a missing key from a
  // missing value.
  if (registry.RegOpenKeyExW(root, subkey, 0, kKeyQueryValue | view, key) != kErrorSuccess) return u"-";
  std::uint8_t data[256] = {};
  // Passed in as the buffer's capacity in bytes and overwritten with the value's length. A value
  // longer than 256 bytes fails the query and so also reads as "-".
  std::uint32_t size = sizeof data;
  std::uint32_t type = 0;
  const Status status = registry.RegQueryValueExW(key, name, &type, data, &size);
  // Closed before the query's status is looked at, so the early return below leaves no handle
  // open. EXPECT is used because ASSERT cannot return from a function that gives back a string.
  EXPECT_EQ(registry.RegCloseKey(key), kErrorSuccess);
  if (status != kErrorSuccess) return u"-";
  std::u16string text;
  // Joins little-endian byte pairs until a zero unit or the end of the data. "64" is stored as 36
  // 00 34 00 00 00: i = 0 and i = 2 add a character, i = 4 finds the terminator. An odd last byte
  // is ignored, and size 0 gives an empty text, not "-".
  for (std::uint32_t i = 0; i + 1 < size && (data[i] | data[i + 1]) != 0; i += 2)
    text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  return text;
}

TEST(EmulatedRegistry, TheThirtyTwoBitViewLiesUnderWow6432NodeButMostOfTheClassesRootIsShared) {
  test::MachineBuilder builder;
  // Where a path exists on both sides of Wow6432Node the two texts differ, so a lookup that lands
  // on the wrong side fails by name.
  builder.String("HKEY_LOCAL_MACHINE\\SOFTWARE\\Product", "Where", "64")
      .String("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Product", "Where", "32")
      .String("HKEY_CLASSES_ROOT\\Storage", "Where", "classes shared")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\Storage", "Where", "classes 32, never reached")
      .String("HKEY_CLASSES_ROOT\\CLSID\\{C}", "Where", "clsid 64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{C}", "Where", "clsid 32")
      .String("HKEY_CLASSES_ROOT\\Media Type\\M", "Where", "media 64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\Media Type\\M", "Where", "media 32")
      .String("HKEY_CLASSES_ROOT\\Interface\\I", "Where", "interface 64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\Interface\\I", "Where", "interface 32")
      .String("HKEY_CLASSES_ROOT\\DirectShow\\D", "Where", "directshow 64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\DirectShow\\D", "Where", "directshow 32")
      .String("HKEY_CLASSES_ROOT\\MediaFoundation\\F", "Where", "foundation 64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\MediaFoundation\\F", "Where", "foundation 32")
      .String("HKEY_CLASSES_ROOT\\CLSIDs\\{C}", "Where", "no redirected name")
      .String("HKEY_LOCAL_MACHINE\\SYSTEM\\Shared", "Where", "shared")
      .String("HKEY_CURRENT_USER\\Software\\Mine", "Where", "user");
  const auto machine = builder.Load();
  RegistryPort& registry = *machine->backends().registry;

  struct Case {
    RegistryKey root;
    const char16_t* subkey;
    // TextAt adds this to kKeyQueryValue when it opens the key.
    std::uint32_t view;
    std::u16string expected;
  };
  // The CLSIDs row guards against matching by prefix: the name begins with CLSID but must be
  // compared as a whole component, or the lookup would go below Wow6432Node, where no such key is
  // stored. The Storage rows show the opposite case, a Wow6432Node copy that is reached only when
  // the path spells it out.
  const Case cases[] = {
      {kHkeyLocalMachine, u"SOFTWARE\\Product", kRegistry32BitView, u"32"},  // the module's view
      {kHkeyLocalMachine, u"SOFTWARE\\Product", kKeyWow6432Key, u"32"},
      {kHkeyLocalMachine, u"SOFTWARE\\Product", kKeyWow6464Key, u"64"},
      {kHkeyLocalMachine, u"software\\PRODUCT", kKeyWow6464Key, u"64"},               // names keep no case
      {kHkeyLocalMachine, u"SOFTWARE\\Wow6432Node\\Product", kKeyWow6432Key, u"32"},  // not redirected twice
      {kHkeyLocalMachine, u"SOFTWARE\\Wow6432Node\\Product", kKeyWow6464Key, u"32"},
      // Since Windows 7 HKLM\SOFTWARE\Classes is shared, but for five of its subkeys.
      {kHkeyClassesRoot, u"Storage", kRegistry32BitView, u"classes shared"},
      {kHkeyClassesRoot, u"Storage", kKeyWow6432Key, u"classes shared"},
      {kHkeyClassesRoot, u"Storage", kKeyWow6464Key, u"classes shared"},
      {kHkeyLocalMachine, u"SOFTWARE\\Classes\\Storage", kRegistry32BitView, u"classes shared"},
      {kHkeyClassesRoot, u"Wow6432Node\\Storage", kKeyWow6432Key, u"classes 32, never reached"},
      {kHkeyClassesRoot, u"CLSID\\{C}", kRegistry32BitView, u"clsid 32"},
      {kHkeyClassesRoot, u"clsid\\{c}", kKeyWow6432Key, u"clsid 32"},
      {kHkeyClassesRoot, u"CLSID\\{C}", kKeyWow6464Key, u"clsid 64"},
      {kHkeyLocalMachine, u"SOFTWARE\\Classes\\CLSID\\{C}", kKeyWow6432Key, u"clsid 32"},
      {kHkeyClassesRoot, u"Wow6432Node\\CLSID\\{C}", kKeyWow6432Key, u"clsid 32"},  // not redirected twice
      {kHkeyClassesRoot, u"Wow6432Node\\CLSID\\{C}", kKeyWow6464Key, u"clsid 32"},
      {kHkeyClassesRoot, u"Media Type\\M", kKeyWow6432Key, u"media 32"},
      {kHkeyClassesRoot, u"Media Type\\M", kKeyWow6464Key, u"media 64"},
      {kHkeyClassesRoot, u"Interface\\I", kKeyWow6432Key, u"interface 32"},
      {kHkeyClassesRoot, u"DirectShow\\D", kKeyWow6432Key, u"directshow 32"},
      {kHkeyClassesRoot, u"MediaFoundation\\F", kKeyWow6432Key, u"foundation 32"},
      {kHkeyClassesRoot, u"CLSIDs\\{C}", kKeyWow6432Key, u"no redirected name"},
      {kHkeyLocalMachine, u"SYSTEM\\Shared", kKeyWow6432Key, u"shared"},  // only SOFTWARE is redirected
      {kHkeyCurrentUser, u"Software\\Mine", kRegistry32BitView, u"user"},
      {kHkeyLocalMachine, u"SOFTWARE\\Missing", kKeyWow6464Key, u"-"},
  };
  // EXPECT lets the remaining rows run after a mismatch; the view and subkey in the message
  // identify the row.
  for (const Case& c : cases)
    EXPECT_EQ(TextAt(registry, c.root, c.subkey, c.view), c.expected) << c.view << " " << portable::ToUtf8(c.subkey);
}

TEST(EmulatedRegistry, TheDefaultViewIsTheOneOfTheProcessWidth) {
  // One hive is shared by every registry built below, so differing answers can come only from the
  // process width and the view.
  auto hive = std::make_shared<RegistryHive>();
  const std::string lines =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Product]\r\n\"Where\"=\"64\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Product]\r\n\"Where\"=\"32\"\r\n";
  // The result tests false on success. Stopping here keeps a parse failure from showing up as a
  // series of wrong lookups.
  ASSERT_FALSE(ParseRegFile(std::span(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()), *hive));

  struct Case {
    EmulatedRegistry::Process process;
    std::uint32_t view;
    std::u16string expected;
  };
  // The first two rows leave the view to the process width; the last two name the opposite view,
  // which must win over the width.
  const Case cases[] = {
      {EmulatedRegistry::Process::k32Bit, kRegistryDefaultView, u"32"},
      {EmulatedRegistry::Process::k64Bit, kRegistryDefaultView, u"64"},
      {EmulatedRegistry::Process::k32Bit, kKeyWow6464Key, u"64"},
      {EmulatedRegistry::Process::k64Bit, kKeyWow6432Key, u"32"},
  };
  for (const Case& c : cases) {
    // The width is given at construction, so each row needs its own registry.
    EmulatedRegistry registry(hive, c.process);
    EXPECT_EQ(TextAt(registry, kHkeyLocalMachine, u"SOFTWARE\\Product", c.view), c.expected)
        << (c.process == EmulatedRegistry::Process::k32Bit ? "32-bit" : "64-bit") << " process, view " << c.view;
  }
  // The machine serves the process it runs in, and the module's view is the 32-bit one in either.
  EXPECT_EQ(EmulatedRegistry::kThisProcess,
            sizeof(void*) == 4 ? EmulatedRegistry::Process::k32Bit : EmulatedRegistry::Process::k64Bit);
  EmulatedRegistry this_process(hive);
  EXPECT_EQ(TextAt(this_process, kHkeyLocalMachine, u"SOFTWARE\\Product", kRegistry32BitView), u"32");
}

TEST(EmulatedRegistry, AKeyOpenedBelowAnOpenKeyIsRedirectedByItsWholePath) {
  test::MachineBuilder builder;
  builder.String("HKEY_CLASSES_ROOT\\CLSID\\{C}", "Where", "clsid 64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{C}", "Where", "clsid 32")
      .String("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Product", "Where", "32");
  const auto machine = builder.Load();
  RegistryPort& registry = *machine->backends().registry;

  struct Case {
    RegistryKey root;
    const char16_t* parent;
    const char16_t* child;
    // Used only to open the parent. The child is opened with the default view, so its answer shows
    // that the parent's handle carries the view on.
    std::uint32_t view;
    std::u16string expected;
  };
  // The first two rows differ only in the parent's view and expect different texts, so at least
  // one of them would fail if the child fell back to the process's own view.
  const Case cases[] = {
      // The shared Classes key opened first, then a redirected key below it.
      {kHkeyLocalMachine, u"SOFTWARE\\Classes", u"CLSID\\{C}", kKeyWow6432Key, u"clsid 32"},
      {kHkeyLocalMachine, u"SOFTWARE\\Classes", u"CLSID\\{C}", kKeyWow6464Key, u"clsid 64"},
      {kHkeyClassesRoot, u"", u"CLSID\\{C}", kRegistry32BitView, u"clsid 32"},
      {kHkeyLocalMachine, u"SOFTWARE", u"Product", kRegistry32BitView, u"32"},
  };
  for (const Case& c : cases) {
    RegistryKey parent = kNoRegistryKey;
    // The child lookup needs a valid parent handle, so a failure here ends the test.
    ASSERT_EQ(registry.RegOpenKeyExW(c.root, c.parent, 0, kKeyQueryValue | c.view, parent), kErrorSuccess)
        << portable::ToUtf8(c.parent);
    EXPECT_EQ(TextAt(registry, parent, c.child, kRegistryDefaultView), c.expected) << portable::ToUtf8(c.parent);
    // TextAt closes only the child it opened; the parent is still this loop's to close.
    EXPECT_EQ(registry.RegCloseKey(parent), kErrorSuccess);
  }
}

TEST(EmulatedRegistry, AnswersAsRegQueryValueExWDoes) {
  test::MachineBuilder builder;
  // Four different bytes make the stored order visible: 04 03 02 01. The "@" line sets the key's
  // unnamed default value.
  builder.Dword("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\K", "Number", 0x01020304)
      .RegistryLines("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\K]\r\n@=\"d\"");
  const auto machine = builder.Load();
  RegistryPort& registry = *machine->backends().registry;

  RegistryKey key = kNoRegistryKey;
  // The path omits Wow6432Node, so the 32-bit view is what leads to the key written above.
  ASSERT_EQ(registry.RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\K", 0, kKeyQueryValue | kRegistry32BitView, key),
            kErrorSuccess);

  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // With no data buffer the call succeeds and reports just the type and the needed size.
  EXPECT_EQ(registry.RegQueryValueExW(key, u"Number", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(size, 4u);

  // The filler matches no byte of the number, so any write to the buffer can be seen.
  std::uint8_t data[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // One byte too few: the query must report the needed 4 and leave the buffer as it was.
  size = 3;
  EXPECT_EQ(registry.RegQueryValueExW(key, u"Number", &type, data, &size), kErrorMoreData);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(data[0], 0xEE);
  // Relies on size having been raised to 4 by the failed call just before. The type pointer may be
  // null.
  EXPECT_EQ(registry.RegQueryValueExW(key, u"Number", nullptr, data, &size), kErrorSuccess);
  EXPECT_EQ(data[0], 0x04);
  EXPECT_EQ(data[3], 0x01);

  size = sizeof data;
  EXPECT_EQ(registry.RegQueryValueExW(key, nullptr, &type, nullptr, &size), kErrorSuccess);  // default value
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(registry.RegQueryValueExW(key, u"None", &type, nullptr, &size), kErrorFileNotFound);

  // A subkey opened below an open key, and the key itself with an empty path.
  RegistryKey same = kNoRegistryKey;
  // This gives a second handle to the same key; closing it must leave the first one open, as the
  // later close of key confirms.
  EXPECT_EQ(registry.RegOpenKeyExW(key, u"", 0, kKeyQueryValue, same), kErrorSuccess);
  EXPECT_EQ(registry.RegCloseKey(same), kErrorSuccess);

  EXPECT_EQ(registry.RegCloseKey(key), kErrorSuccess);
  // A closed or made-up handle is refused, not followed.
  EXPECT_EQ(registry.RegQueryValueExW(key, u"Number", &type, nullptr, &size), kErrorInvalidHandle);
  EXPECT_EQ(registry.RegCloseKey(key), kErrorInvalidHandle);
  RegistryKey below = kNoRegistryKey;
  // The handle is judged before the path: X does not exist either, yet the answer is not "file not
  // found".
  EXPECT_EQ(registry.RegOpenKeyExW(key, u"X", 0, kKeyQueryValue, below), kErrorInvalidHandle);
}

TEST(EmulatedRegistry, RefusesChangesBothViewsAtOnceAndEmptyNames) {
  test::MachineBuilder builder;
  builder.String("HKEY_LOCAL_MACHINE\\SOFTWARE\\K", "A", "b");
  const auto machine = builder.Load();
  RegistryPort& registry = *machine->backends().registry;
  RegistryKey key = kNoRegistryKey;
  // The key exists in this view, so the refusal comes from asking for kKeySetValue.
  EXPECT_EQ(
      registry.RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\K", 0, kKeyQueryValue | kKeySetValue | kKeyWow6464Key, key),
      kErrorAccessDenied);
  EXPECT_EQ(registry.RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\K", 0,
                                   kKeyQueryValue | kKeyWow6464Key | kKeyWow6432Key, key),
            kErrorInvalidParameter);
  // The literal holds two backslashes in a row, which makes an empty name between SOFTWARE and K.
  EXPECT_EQ(registry.RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\\\K", 0, kKeyQueryValue | kKeyWow6464Key, key),
            kErrorBadPathname);
  // None of the three refused opens may have written to the output handle.
  EXPECT_EQ(key, kNoRegistryKey);
  // A single trailing backslash, unlike an empty name in the middle, is accepted.
  EXPECT_EQ(registry.RegOpenKeyExW(kHkeyLocalMachine, u"SOFTWARE\\K\\", 0, kKeyRead | kKeyWow6464Key, key),
            kErrorSuccess);
  EXPECT_EQ(registry.RegCloseKey(key), kErrorSuccess);
}

}  // namespace
}  // namespace vtx::platform::emulated
