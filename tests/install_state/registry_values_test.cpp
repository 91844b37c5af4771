#include "install_state/registry_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_builder.h"
#include "platform/backends.h"
#include "platform/last_error.h"

namespace vtx::provo {
namespace {

using namespace platform;

constexpr char kKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Values";
constexpr char16_t kSubkey[] = u"SOFTWARE\\Values";

class RegistryValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    builder_.Environment("SystemRoot", "C:\\Windows")
        .String(kKey, "Plain", "%SystemRoot%\\x")
        .ExpandString(kKey, "Expand", "%SystemRoot%\\x")
        .ExpandString(kKey, "Undefined", "%NotSet%\\x")
        .Value(kKey, "AfterNul", kRegSz, Utf16(std::string_view("before\0after", 12)))
        .Value(kKey, "Odd", kRegSz, {0x41, 0x00, 0x42})
        .Value(kKey, "NoNul", kRegSz, {0x41, 0x00, 0x42, 0x00})
        .Value(kKey, "Empty", kRegSz, {})
        .Dword(kKey, "Number", 0x12345678)
        .Value(kKey, "Short", kRegDword, {1, 2, 3})
        .Value(kKey, "Big", kRegDwordBigEndian, {0, 0, 0, 1})
        .Value(kKey, "Wide", kRegQword, {1, 0, 0, 0, 0, 0, 0, 0})
        .Value(kKey, "Blob", kRegBinary, {1, 2, 3})
        .String("HKEY_LOCAL_MACHINE\\SOFTWARE\\Values", "OnlyIn64", "sixty-four");
    machine_ = builder_.Load();
    scope_.emplace(machine_->backends());
  }

  static std::vector<std::uint8_t> Utf16(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (char c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
    return bytes;
  }

  test::MachineBuilder builder_;
  std::unique_ptr<emulated::EmulatedMachine> machine_;
  std::optional<ScopedBackends> scope_;
};

TEST_F(RegistryValuesTest, StringsByTypeLengthAndNul) {
  struct Case {
    const char16_t* name;
    Status status;
    std::u16string text;
  };
  const Case cases[] = {
      {u"Plain", kErrorSuccess, u"%SystemRoot%\\x"},  // REG_SZ is not expanded
      {u"Expand", kErrorSuccess, u"C:\\Windows\\x"},
      {u"Undefined", kErrorSuccess, u"%NotSet%\\x"},  // as the system expands: the reference stays
      {u"AfterNul", kErrorSuccess, u"before"},        // cut at the first NUL
      {u"NoNul", kErrorSuccess, u"AB"},
      {u"Empty", kErrorSuccess, u""},
      {u"Odd", kErrorInvalidData, u"untouched"},
      {u"Number", kErrorInvalidData, u"untouched"},
      {u"Blob", kErrorInvalidData, u"untouched"},
      {u"Missing", kErrorFileNotFound, u"untouched"},
      {u"OnlyIn64", kErrorFileNotFound, u"untouched"},  // the default view is the 32-bit one
  };
  for (const Case& c : cases) {
    std::u16string text = u"untouched";
    SetLastError(12345);
    EXPECT_EQ(ReadRegistryString(kHkeyLocalMachine, kSubkey, c.name, text, kRegistry32BitView),
              c.status == kErrorSuccess);
    EXPECT_EQ(GetLastError(), c.status);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(RegistryValuesTest, DwordsOnlyOfTypeDwordAndFourBytes) {
  struct Case {
    const char16_t* name;
    Status status;
    std::uint32_t value;
  };
  const Case cases[] = {
      {u"Number", kErrorSuccess, 0x12345678}, {u"Short", kErrorInvalidData, 7},
      {u"Big", kErrorInvalidData, 7},         {u"Wide", kErrorInvalidData, 7},  // a REG_QWORD is no number here
      {u"Plain", kErrorInvalidData, 7},       {u"Missing", kErrorFileNotFound, 7},
  };
  for (const Case& c : cases) {
    std::uint32_t value = 7;
    EXPECT_EQ(ReadRegistryDword(kSubkey, c.name, value, kKeyWow6432Key), c.status == kErrorSuccess);
    EXPECT_EQ(GetLastError(), c.status);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(RegistryValuesTest, ViewsAndBadArguments) {
  std::u16string text;
  EXPECT_TRUE(ReadRegistryString(kHkeyLocalMachine, kSubkey, u"OnlyIn64", text, kKeyWow6464Key));
  EXPECT_EQ(text, u"sixty-four");
  EXPECT_FALSE(ReadRegistryString(kHkeyLocalMachine, kSubkey, u"OnlyIn64", text, kKeyWow6432Key));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);

  std::vector<std::uint8_t> data = {9};
  std::uint32_t type = 99;
  EXPECT_FALSE(ReadRegistryValue(kNoRegistryKey, kSubkey, u"Plain", data, type, 0));
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  EXPECT_FALSE(ReadRegistryValue(kHkeyLocalMachine, u"", u"Plain", data, type, 0));
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  EXPECT_FALSE(ReadRegistryValue(kHkeyLocalMachine, nullptr, u"Plain", data, type, 0));
  EXPECT_EQ(data, std::vector<std::uint8_t>{9});
  EXPECT_EQ(type, 99u);

  EXPECT_TRUE(ReadRegistryValue(kHkeyLocalMachine, kSubkey, u"Blob", data, type, kRegistry32BitView));
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(type, kRegBinary);
  EXPECT_EQ(GetLastError(), kErrorSuccess);
}

// A registry whose value changes size between the calls, and that counts what is asked of it.
class GrowingRegistry final : public RegistryPort {
 public:
  std::vector<std::vector<std::uint8_t>> answers;  // the value as each query sees it
  std::size_t queries = 0;
  int open_keys = 0;

  Status RegOpenKeyExW(RegistryKey, const char16_t*, std::uint32_t, std::uint32_t access, RegistryKey& key) override {
    EXPECT_EQ(access, kKeyQueryValue | kKeyWow6464Key);
    ++open_keys;
    key = 0x1234;
    return kErrorSuccess;
  }
  Status RegQueryValueExW(RegistryKey key, const char16_t*, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size) override {
    EXPECT_EQ(key, 0x1234u);
    const std::vector<std::uint8_t>& value = answers[std::min(queries++, answers.size() - 1)];
    *type = kRegSz;
    const std::uint32_t capacity = data == nullptr ? 0 : *size;
    *size = static_cast<std::uint32_t>(value.size());
    if (data == nullptr) return kErrorSuccess;
    if (capacity < value.size()) return kErrorMoreData;
    std::copy(value.begin(), value.end(), data);
    return kErrorSuccess;
  }
  Status RegCloseKey(RegistryKey) override {
    --open_keys;
    return kErrorSuccess;
  }
};

// The expectations of the Windows test that writes these keys in the 64-bit view
// (registry_values_windows_test.cpp), on a machine holding what that test writes.
TEST(RegistryValuesOnTheMachine, TheClassesRootIsSharedButForCLSIDAndItsKin) {
  test::MachineBuilder builder;
  builder.String("HKEY_CLASSES_ROOT\\VantorPersistentStorage", "Where", "shared")
      .String("HKEY_CLASSES_ROOT\\CLSID\\{6A1E0C2D-3B4F-4A5E-9C6D-7E8F90A1B2C3}", "Where", "64")
      .String("HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{6A1E0C2D-3B4F-4A5E-9C6D-7E8F90A1B2C3}", "Where", "32");
  const auto machine = builder.Load();
  ScopedBackends scope(machine->backends());

  constexpr char16_t kClsid[] = u"CLSID\\{6A1E0C2D-3B4F-4A5E-9C6D-7E8F90A1B2C3}";
  struct Case {
    const char16_t* subkey;
    std::uint32_t view;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"VantorPersistentStorage", kRegistry32BitView, u"shared"},
      {u"VantorPersistentStorage", kKeyWow6432Key, u"shared"},
      {u"VantorPersistentStorage", kKeyWow6464Key, u"shared"},
      {kClsid, kRegistry32BitView, u"32"},
      {kClsid, kKeyWow6464Key, u"64"},
  };
  for (const Case& c : cases) {
    std::u16string text = u"-";
    EXPECT_TRUE(ReadRegistryString(kHkeyClassesRoot, c.subkey, u"Where", text, c.view)) << c.view;
    EXPECT_EQ(text, c.expected) << c.view;
  }
}

TEST(RegistryValueBuffer, FollowsAValueThatGrowsAndShrinksBetweenCalls) {
  GrowingRegistry registry;
  registry.answers = {{0x41, 0, 0, 0}, {0x41, 0, 0x42, 0, 0x43, 0, 0, 0}, {0x44, 0, 0, 0}};
  ScopedBackends scope(Backends{nullptr, nullptr, &registry});
  std::u16string text;
  EXPECT_TRUE(ReadRegistryString(kHkeyLocalMachine, u"K", u"V", text, kKeyWow6464Key));
  // Size asked (4), too small for the grown value (8), read after it shrank (4).
  EXPECT_EQ(registry.queries, 3u);
  EXPECT_EQ(text, u"D");
  EXPECT_EQ(registry.open_keys, 0);
}

}  // namespace
}  // namespace vtx::provo
