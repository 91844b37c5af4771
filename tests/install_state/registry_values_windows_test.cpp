// The registry readers on the real Windows registry (under Wine: a 32-bit process in a 64-bit
// prefix, so the two views are different keys). The test writes its own keys in both views and
// removes them.

#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "folder_value_cases.h"
#include "install_state/known_folders.h"
#include "install_state/persistent_guid.h"
#include "install_state/product_folders.h"
#include "install_state/registry_values.h"
#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/portable/utf_strings.h"

namespace vtx::provo {
namespace {

constexpr wchar_t kTestKey[] = L"SOFTWARE\\Gamification Registry Test";
constexpr char16_t kTestSubkey[] = u"SOFTWARE\\Gamification Registry Test";
constexpr wchar_t kTestClsid[] = L"CLSID\\{6A1E0C2D-3B4F-4A5E-9C6D-7E8F90A1B2C3}";

class RealKeys {
 public:
  RealKeys() { Remove(); }
  ~RealKeys() { Remove(); }

  void Set(REGSAM view, const wchar_t* subkey, const wchar_t* name, DWORD type, const void* data, DWORD size,
           HKEY root = HKEY_LOCAL_MACHINE) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, subkey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void SetText(REGSAM view, const wchar_t* subkey, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ,
               HKEY root = HKEY_LOCAL_MACHINE) {
    Set(view, subkey, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), root);
  }

 private:
  static void Remove() {
    for (REGSAM view : std::initializer_list<REGSAM>{KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      for (const wchar_t* key : {kTestKey, L"SOFTWARE\\VANTOR Software\\Vantor", L"SOFTWARE\\TALVEX Software\\Vantor"})
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, view, 0);
      RegDeleteKeyExW(HKEY_CLASSES_ROOT, L"VantorPersistentStorage", view, 0);
      RegDeleteKeyExW(HKEY_CLASSES_ROOT, kTestClsid, view, 0);
    }
  }
};

TEST(RegistryValuesOnWindows, TheViewsAreDifferentKeys) {
  RealKeys keys;
  keys.SetText(KEY_WOW64_32KEY, kTestKey, L"Where", L"32");
  keys.SetText(KEY_WOW64_64KEY, kTestKey, L"Where", L"64");
  keys.SetText(KEY_WOW64_64KEY, kTestKey, L"Only64", L"x");
  keys.SetText(KEY_WOW64_32KEY, kTestKey, L"Expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
  const DWORD number = 0xA1B2C3D4;
  keys.Set(KEY_WOW64_32KEY, kTestKey, L"Number", REG_DWORD, &number, sizeof number);
  const unsigned long long wide = 5;
  keys.Set(KEY_WOW64_32KEY, kTestKey, L"Wide", REG_QWORD, &wide, sizeof wide);
  const wchar_t after_nul[] = L"ab\0cd";
  keys.Set(KEY_WOW64_32KEY, kTestKey, L"AfterNul", REG_SZ, after_nul, sizeof after_nul);
  keys.Set(KEY_WOW64_32KEY, kTestKey, L"Odd", REG_SZ, L"abc", 5);

  struct Case {
    const char16_t* name;
    std::uint32_t view;
    platform::Status status;
    std::u16string text;
  };
  const Case cases[] = {
      {u"Where", platform::kRegistryDefaultView, platform::kErrorSuccess, u"32"},
      {u"Where", platform::kKeyWow6432Key, platform::kErrorSuccess, u"32"},
      {u"Where", platform::kKeyWow6464Key, platform::kErrorSuccess, u"64"},
      {u"Only64", platform::kRegistryDefaultView, platform::kErrorFileNotFound, u"-"},
      {u"Only64", platform::kKeyWow6464Key, platform::kErrorSuccess, u"x"},
      {u"AfterNul", platform::kRegistryDefaultView, platform::kErrorSuccess, u"ab"},
      {u"Odd", platform::kRegistryDefaultView, platform::kErrorInvalidData, u"-"},
      {u"Number", platform::kRegistryDefaultView, platform::kErrorInvalidData, u"-"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"-";
    EXPECT_EQ(ReadRegistryString(platform::kHkeyLocalMachine, kTestSubkey, c.name, text, c.view),
              c.status == platform::kErrorSuccess);
    EXPECT_EQ(platform::GetLastError(), c.status);
    EXPECT_EQ(text, c.text);
  }

  std::u16string expanded;
  ASSERT_TRUE(ReadRegistryString(platform::kHkeyLocalMachine, kTestSubkey, u"Expand", expanded, 0));
  wchar_t system_root[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", system_root, MAX_PATH), 0u);
  EXPECT_EQ(expanded, reinterpret_cast<const char16_t*>(system_root) + std::u16string(u"\\x"));

  std::uint32_t value = 0;
  EXPECT_TRUE(ReadRegistryDword(kTestSubkey, u"Number", value, platform::kKeyWow6432Key));
  EXPECT_EQ(value, 0xA1B2C3D4u);
  value = 7;
  EXPECT_FALSE(ReadRegistryDword(kTestSubkey, u"Wide", value, platform::kKeyWow6432Key));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidData);
  EXPECT_FALSE(ReadRegistryDword(kTestSubkey, u"Number", value, platform::kKeyWow6464Key));
  EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
  EXPECT_EQ(value, 7u);
}

TEST(ProductFoldersOnWindows, TheWholeDefaultViewComesBeforeThe64BitView) {
  RealKeys keys;
  // Candidate 1 only in the 64-bit view, candidate 2 complete in the default (32-bit) view.
  keys.SetText(KEY_WOW64_64KEY, L"SOFTWARE\\VANTOR Software\\Vantor", L"ProgramFolder", L"C:\\One");
  keys.SetText(KEY_WOW64_64KEY, L"SOFTWARE\\VANTOR Software\\Vantor", L"DataFolder", L"C:\\One\\Data");
  keys.SetText(KEY_WOW64_32KEY, L"SOFTWARE\\TALVEX Software\\Vantor", L"ProgramFolder", L"C:\\Two");
  keys.SetText(KEY_WOW64_32KEY, L"SOFTWARE\\TALVEX Software\\Vantor", L"DataFolder", L"C:\\Two\\Data");

  std::u16string program, data, setup, qkb;
  ASSERT_TRUE(find_product_folders(program, data, setup, qkb));
  EXPECT_EQ(program, u"C:\\Two");
  EXPECT_EQ(data, u"C:\\Two\\Data");
  EXPECT_EQ(setup, u"C:\\Two\\setup");
  EXPECT_EQ(qkb, u"");
}

TEST(ProductFoldersOnWindows, OnlyTheFoldersReadFromMustBeAbsolute) {
  constexpr wchar_t kKey[] = L"SOFTWARE\\VANTOR Software\\Vantor";
  const auto wide = [](const char* text) {
    const std::u16string utf16 = platform::portable::ToUtf16(text);
    return std::wstring(utf16.begin(), utf16.end());
  };
  for (const test_cases::FolderValues& c : test_cases::kFolderValues) {
    SCOPED_TRACE(c.comment);
    RealKeys keys;
    keys.SetText(KEY_WOW64_32KEY, kKey, L"ProgramFolder", wide(c.program));
    keys.SetText(KEY_WOW64_32KEY, kKey, L"DataFolder", wide(c.data));
    if (c.setup != nullptr) keys.SetText(KEY_WOW64_32KEY, kKey, L"SetupFolder", wide(c.setup));
    if (c.qkb != nullptr) keys.SetText(KEY_WOW64_32KEY, kKey, L"QKBProgramFolder", wide(c.qkb));
    std::u16string program, data, setup, qkb = u"(qkb)";
    ASSERT_EQ(find_product_folders(program, data, setup, qkb), c.found);
    if (!c.found) continue;
    EXPECT_EQ(program, c.program_found);
    EXPECT_EQ(data, c.data_found);
    EXPECT_EQ(setup, c.setup_found);
    EXPECT_EQ(qkb, c.qkb_found);
  }
}

TEST(KnownFoldersOnWindows, TheShellsCommonAppDataFolderIsProgramData) {
  wchar_t program_data[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"ProgramData", program_data, MAX_PATH), 0u);
  EXPECT_EQ(GetCommonAppDataFolder(), reinterpret_cast<const char16_t*>(program_data));
}

TEST(PersistentGuidOnWindows, ReadsTheClassesRootKeyInThe32BitView) {
  RealKeys keys;
  keys.SetText(KEY_WOW64_32KEY, L"VantorPersistentStorage", L"GUID", L"ABC-def", REG_SZ, HKEY_CLASSES_ROOT);
  keys.SetText(KEY_WOW64_32KEY, L"VantorPersistentStorage", L"GuidCreated", L"42", REG_SZ, HKEY_CLASSES_ROOT);
  const auto values = read_persistent_guid();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->guid, u"ABC-def");
  EXPECT_EQ(values->guid_created, u"42");
}

// A 64-bit program (or a 64-bit registry import) writes the key; the 32-bit module finds it, since
// HKEY_CLASSES_ROOT is one key for both views since Windows 7.
TEST(PersistentGuidOnWindows, ReadsTheKeyA64BitProgramWrote) {
  RealKeys keys;
  keys.SetText(KEY_WOW64_64KEY, L"VantorPersistentStorage", L"GUID", L"written-by-64", REG_SZ, HKEY_CLASSES_ROOT);
  keys.SetText(KEY_WOW64_64KEY, L"VantorPersistentStorage", L"GuidCreated", L"1700000000", REG_SZ, HKEY_CLASSES_ROOT);
  const auto values = read_persistent_guid();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->guid, u"written-by-64");
  EXPECT_EQ(values->guid_created, u"1700000000");
}

// The emulated machine's rule for the classes root, held against the real registry: the
// persistent storage key is shared, CLSID is redirected.
TEST(RegistryValuesOnWindows, TheClassesRootIsSharedButForCLSIDAndItsKin) {
  RealKeys keys;
  keys.SetText(KEY_WOW64_64KEY, L"VantorPersistentStorage", L"Where", L"shared", REG_SZ, HKEY_CLASSES_ROOT);
  keys.SetText(KEY_WOW64_64KEY, kTestClsid, L"Where", L"64", REG_SZ, HKEY_CLASSES_ROOT);
  keys.SetText(KEY_WOW64_32KEY, kTestClsid, L"Where", L"32", REG_SZ, HKEY_CLASSES_ROOT);

  const std::u16string clsid(reinterpret_cast<const char16_t*>(kTestClsid));
  struct Case {
    std::u16string subkey;
    std::uint32_t view;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"VantorPersistentStorage", platform::kRegistryDefaultView, u"shared"},
      {u"VantorPersistentStorage", platform::kKeyWow6432Key, u"shared"},
      {u"VantorPersistentStorage", platform::kKeyWow6464Key, u"shared"},
      {clsid, platform::kRegistryDefaultView, u"32"},
      {clsid, platform::kKeyWow6464Key, u"64"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"-";
    EXPECT_TRUE(ReadRegistryString(platform::kHkeyClassesRoot, c.subkey.c_str(), u"Where", text, c.view)) << c.view;
    EXPECT_EQ(text, c.expected) << c.view;
  }
}

}  // namespace
}  // namespace vtx::provo
