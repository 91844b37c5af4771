#include "install_state/persistent_guid.h"

#include <gtest/gtest.h>

#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::provo {
namespace {

constexpr char kStorage32[] = "HKEY_CLASSES_ROOT\\Wow6432Node\\VantorPersistentStorage";
constexpr char kStorage64[] = "HKEY_CLASSES_ROOT\\VantorPersistentStorage";

std::optional<PersistentGuidValues> ReadFrom(test::MachineBuilder& builder) {
  const auto machine = builder.Load();
  platform::ScopedBackends scope(machine->backends());
  return read_persistent_guid();
}

TEST(PersistentGuid, ReadsBothStringsOfTheKeyInThe32BitViewAsStored) {
  test::MachineBuilder builder;
  builder.String(kStorage32, "GUID", "0A1B2C3D-AAAA-4BBB-8CCC-DDDDEEEEFFFF")
      .String(kStorage32, "GuidCreated", " 1500000000 seconds")
      .String(kStorage64, "GUID", "the 64-bit one");
  const auto values = ReadFrom(builder);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->guid, u"0A1B2C3D-AAAA-4BBB-8CCC-DDDDEEEEFFFF");
  EXPECT_EQ(values->guid_created, u" 1500000000 seconds");
}

TEST(PersistentGuid, ACreationTimeThatIsNoStringIsAbsent) {
  test::MachineBuilder builder;
  builder.String(kStorage32, "GUID", "g").Dword(kStorage32, "GuidCreated", 5);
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
       [](test::MachineBuilder& b) { b.String(kStorage32, "GUID", "").String(kStorage32, "GuidCreated", "1"); }},
      {"a GUID that is no string", [](test::MachineBuilder& b) { b.Dword(kStorage32, "GUID", 1); }},
      {"only in the 64-bit view", [](test::MachineBuilder& b) { b.String(kStorage64, "GUID", "g"); }},
  };
  for (const Case& c : cases) {
    test::MachineBuilder builder;
    c.build(builder);
    EXPECT_FALSE(ReadFrom(builder)) << c.comment;
  }
}

}  // namespace
}  // namespace vtx::provo
