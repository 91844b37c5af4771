// Each text kind of the machine format read back from what its writer made, for a table of
// values (empty ones, text that is no ASCII, the largest the format allows), and read from a
// folder written by hand, so that the writer and the reader cannot drift apart together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folder_entries.h"
#include "machine_builder.h"
#include "platform/emulated/format/environment_text.h"
#include "platform/emulated/format/registry_export.h"
#include "platform/emulated/format/settings_store.h"
#include "platform/emulated/format/system_text.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"
#include "platform/registry_port.h"
#include "temp_folder.h"

namespace vtx::platform::emulated::format {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename Value>
struct Case {
  const char* name;
  Value value;
};

// Writes each value, puts the entries in a folder of its own and reads the folder back.
template <typename Value>
void ExpectRoundTrips(const std::vector<Case<Value>>& cases, FolderEntries (*write)(const Value&),
                      Value (*read)(MachineFileReader&)) {
  for (const Case<Value>& c : cases) {
    test::TempFolder folder("machine");
    test::WriteFolderEntries(folder.path(), write(c.value));
    MachineFileReader files(folder.path());
    EXPECT_TRUE(read(files) == c.value) << c.name;
  }
}

template <typename Value>
Value ReadWritten(const std::string& file, const std::string& bytes, Value (*read)(MachineFileReader&)) {
  test::TempFolder folder("machine");
  test::WriteFolderEntries(folder.path(), {{file, false, Bytes(bytes.begin(), bytes.end())}});
  MachineFileReader files(folder.path());
  return read(files);
}

std::u16string Repeated(std::u16string_view part, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

RegistryExportValue Text(std::u16string name, std::string_view utf8) {
  return {std::move(name), kRegSz, test::Utf16Bytes(utf8)};
}

TEST(MachineFormat, RegistryExportsRoundTrip) {
  Bytes counting(300);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
  const std::u16string longest_name = Repeated(u"k", kMaxKeyNameLength);
  const std::u16string deepest = u"HKEY_CURRENT_USER" + Repeated(u"\\d", kMaxKeyDepth);
  ExpectRoundTrips<RegistryExport>(
      {
          {"no keys", {}},
          {"a key without values", {{{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty", {}}}}},
          {"texts",
           {{{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor",
              {Text(u"ProgramFolder", "C:\\Program Files\\Vantor \"x\""), Text(u"", "default"), Text(u"Empty", ""),
               Text(u"Ünïcode \"name\" \\", "Grüße, 日本, 😀"), Text(u"Blanks", "  around  ")}}}}},
          {"texts the quotes cannot hold",
           {{{u"HKLM\\T",
              {{u"Nul inside", kRegSz, {'a', 0, 0, 0, 'b', 0, 0, 0}},
               {u"Odd length", kRegSz, {'a', 0, 0}},
               {u"No NUL", kRegSz, {'a', 0}},
               {u"Lone surrogate", kRegSz, {0x00, 0xD8, 0, 0}},
               {u"Line end", kRegSz, {'a', 0, '\n', 0, 0, 0}},
               {u"Nothing", kRegSz, {}}}}}}},
          {"numbers",
           {{{u"HKEY_USERS\\S-1-5-18",
              {{u"Zero", kRegDword, {0, 0, 0, 0}},
               {u"Largest", kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}},
               {u"Short dword", kRegDword, {1, 2, 3}},
               {u"Qword", 0xB, {1, 2, 3, 4, 5, 6, 7, 8}}}}}}},
          {"bytes",
           {{{u"HKEY_CURRENT_CONFIG\\B",
              {{u"Empty", kRegBinary, {}},
               {u"Long", kRegBinary, counting},
               {u"Expand", kRegExpandSz, test::Utf16Bytes("%ProgramData%\\x")},
               {u"Multi", 7, test::Utf16Bytes(std::string_view("a\0b", 3), 2)},
               {u"Largest type", 0xFFFFFFFF, {0xAB}}}}}}},
          {"the same key twice, in order",
           {{{u"HKCR\\CLSID\\{1}", {Text(u"V", "first")}},
             {u"HKCU\\Other", {}},
             {u"HKCR\\clsid\\{1}", {Text(u"v", "second")}}}}},
          {"the longest name, the deepest key",
           {{{u"HKEY_LOCAL_MACHINE\\" + longest_name, {Text(longest_name, "long")}}, {deepest, {}}}}},
      },
      WriteRegistry, ReadRegistry);
}

// In the form the writer gives it (the editor's), so that the same text is both what the reader
// reads and what the writer writes.
const std::string kRegistryByHand =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor]\r\n"
    "\"ProgramFolder\"=\"C:\\\\Program Files\\\\Vantor\"\r\n"
    "@=\"d \\\"q\\\"\"\r\n"
    "\"Count\"=dword:0000012a\r\n"
    "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
    "  16,17\r\n"
    "\r\n"
    "[HKCU\\Empty]\r\n";

TEST(MachineFormat, RegistryExportWrittenByHand) {
  const RegistryExport expected{
      {{u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor",
        {{u"ProgramFolder", kRegSz, test::Utf16Bytes("C:\\Program Files\\Vantor")},
         {u"", kRegSz, test::Utf16Bytes("d \"q\"")},
         {u"Count", kRegDword, {0x2A, 0x01, 0, 0}},
         {u"Path", kRegExpandSz, {0x25, 0, 0x41, 0, 0x25, 0, 0, 0}},
         {u"Blob", kRegBinary, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b,
                                0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}}}},
       {u"HKCU\\Empty", {}}}};
  EXPECT_TRUE(ReadWritten("registry.reg", kRegistryByHand, ReadRegistry) == expected);

  Bytes utf16{0xFF, 0xFE};
  for (const char c : kRegistryByHand) utf16.insert(utf16.end(), {static_cast<std::uint8_t>(c), 0});
  const FolderEntries written = WriteRegistry(expected);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].path, "registry.reg");
  EXPECT_EQ(written[0].bytes, utf16);
}

TEST(MachineFormat, EnvironmentTextsRoundTrip) {
  const std::u16string long_value = Repeated(u"v", 1 << 20);
  ExpectRoundTrips<EnvironmentText>(
      {
          {"no variables", {}},
          {"variables in their order, a name twice",
           {{{u"ProgramData", u"C:\\ProgramData"}, {u"PATH", u"C:\\a;C:\\b"}, {u"programdata", u"D:\\Later"}}}},
          {"an empty value, '=' and ';' in values, text that is no ASCII",
           {{{u"EMPTY", u""}, {u"EQUALS", u"a=b=c"}, {u"NOTE", u"x ; not a comment"}, {u"Grüße", u"日本 😀"}}}},
          {"a megabyte value", {{{u"LONG", long_value}}}},
          {"a first name that starts with a byte-order mark", {{{u"\uFEFFX", u"1"}}}},
      },
      WriteEnvironmentText, ReadEnvironmentText);
}

TEST(MachineFormat, SystemTextsRoundTrip) {
  ExpectRoundTrips<SystemText>(
      {
          {"nothing set", {}},
          {"everything set",
           {0x1DB10106, true, u"C:\\Windows\\system32", u"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\", 3}},
          {"Windows XP without rights", {0x0A280105, false, std::nullopt, std::nullopt, std::nullopt}},
          {"the largest version and disk, a directory that is no ASCII",
           {0x7FFFFFFF, std::nullopt, u"D:\\Wíndows\\システム", std::nullopt, 0xFFFFFFFF}},
          {"a version without build, disk 0", {0x00000A0A, std::nullopt, std::nullopt, std::nullopt, 0}},
      },
      WriteSystemText, ReadSystemText);
}

TEST(MachineFormat, SettingsStoresRoundTrip) {
  ExpectRoundTrips<std::optional<SettingsStore>>(
      {
          {"no store", std::nullopt},
          {"an empty store", SettingsStore{}},
          {"settings in their order",
           SettingsStore{{}, {{u"vantorcfg://vantor5/Languages/Engine", u"1031"}, {u"Other", u"-7"}, {u"other", u""}}}},
          {"comments, text that is no ASCII",
           SettingsStore{{u"The settings library answered 1168.", u"", u"Grüße"}, {{u"Schlüssel", u"Wert = 日本"}}}},
      },
      WriteSettingsStore, ReadSettingsStore);
}

// Written as a person would: comments, blanks around names and values, CR LF and LF, a name
// in another case, a UTF-8 byte-order mark.
TEST(MachineFormat, TextFilesWrittenByHand) {
  const EnvironmentText environment{{{u"ProgramData", u"C:\\ProgramData"}, {u"TEMP", u"C:\\Temp ; x"}}};
  EXPECT_TRUE(ReadWritten("environment.txt",
                          "\xEF\xBB\xBF# variables\r\n ProgramData = C:\\ProgramData\r\n\nTEMP=C:\\Temp ; x",
                          ReadEnvironmentText) == environment);
  const SystemText system{0x47BB000A, false, u"C:\\WINDOWS\\System32", std::nullopt, 0x10};
  EXPECT_TRUE(ReadWritten("system.txt",
                          "; a Windows 10\nwindowsversion = 10.0.18363\nAdministrator=No\n"
                          "SystemDirectory=C:\\WINDOWS\\System32\nSystemDisk=0x10\n",
                          ReadSystemText) == system);
  const SettingsStore store{{u"engine", u"language"}, {{u"EngineLanguage", u"1031"}}};
  EXPECT_TRUE(ReadWritten("settings.txt", ";engine\n  # language \nEngineLanguage = 1031\n", ReadSettingsStore) ==
              store);

  // And the writers' own forms, byte for byte.
  const auto text_of = [](const FolderEntries& entries) {
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? std::string() : std::string(entries[0].bytes.begin(), entries[0].bytes.end());
  };
  EXPECT_EQ(text_of(WriteEnvironmentText(environment)), "ProgramData=C:\\ProgramData\nTEMP=C:\\Temp ; x\n");
  EXPECT_EQ(text_of(WriteSystemText(system)),
            "WindowsVersion=10.0.18363\nAdministrator=no\nSystemDirectory=C:\\WINDOWS\\System32\nSystemDisk=16\n");
  EXPECT_EQ(text_of(WriteSettingsStore(store)), "; engine\n; language\nEngineLanguage=1031\n");
}

}  // namespace
}  // namespace vtx::platform::emulated::format
