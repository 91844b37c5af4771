#include "install_state/persistent_guid.h"

#include <gtest/gtest.h>

#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::provo {
namespace {

// Since Windows 7 the key is one for both views: HKEY_CLASSES_ROOT is shared but for a few
// subkeys. Its Wow6432Node copy is what a 32-bit process reached on older Windows only.
constexpr char kStorage[] = "HKEY_CLASSES_ROOT\\VantorPersistentStorage";
constexpr char kStorageUnderWow6432Node[] = "HKEY_CLASSES_ROOT\\Wow6432Node\\VantorPersistentStorage";

std::optional<PersistentGuidValues> ReadFrom(test::MachineBuilder& builder) {
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  return read_persistent_guid();
}

TEST(PersistentGuid, ReadsBothStringsOfTheSharedKeyAsStored) {
  test::MachineBuilder builder;
  builder.String(kStorage, "GUID", "0A1B2C3D-AAAA-4BBB-8CCC-DDDDEEEEFFFF")
      .String(kStorage, "GuidCreated", " 1500000000 seconds")
      .String(kStorageUnderWow6432Node, "GUID", "an old copy");
  const auto values = ReadFrom(builder);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->guid, u"0A1B2C3D-AAAA-4BBB-8CCC-DDDDEEEEFFFF");
  EXPECT_EQ(values->guid_created, u" 1500000000 seconds");
}

TEST(PersistentGuid, ACreationTimeThatIsNoStringIsAbsent) {
  test::MachineBuilder builder;
  builder.String(kStorage, "GUID", "g").Dword(kStorage, "GuidCreated", 5);
  const auto values = ReadFrom(builder);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->guid, u"g");
  EXPECT_FALSE(values->guid_created);
}

TEST(PersistentGuid, NoUsableGuidMeansNone) {
  struct Case {
    const char* comment;
    void (*build)(test::MachineBuilder&);
  };
  const Case cases[] = {
      {"no key", [](test::MachineBuilder&) {}},
      {"an empty GUID",
       [](test::MachineBuilder& b) { b.String(kStorage, "GUID", "").String(kStorage, "GuidCreated", "1"); }},
      {"a GUID that is no string", [](test::MachineBuilder& b) { b.Dword(kStorage, "GUID", 1); }},
      {"only under Wow6432Node", [](test::MachineBuilder& b) { b.String(kStorageUnderWow6432Node, "GUID", "g"); }},
  };
  for (const Case& c : cases) {
    test::MachineBuilder builder;
    c.build(builder);
    EXPECT_FALSE(ReadFrom(builder)) << c.comment;
  }
}

}  // namespace
}  // namespace vtx::provo
