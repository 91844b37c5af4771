/*
 * Checks how ParseVariant turns a comma-separated list of NAME=VALUE items into a Variant: which
 * values hold when nothing is named, which ones a list replaces, and how the exception names an
 * item that cannot be read.
 */
#include "variant.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vtx::event_manager::zorbel::detail {
namespace {

TEST(Variant, SettingsChangeOnlyWhatTheyName) {
  // An empty text is a list without items and is accepted, while an empty item between two commas
  // is refused in the test below.
  const Variant plain = ParseVariant("");
  EXPECT_EQ(plain.build_configuration, 2);
  EXPECT_EQ(plain.base_version, 1);
  EXPECT_EQ(plain.ifc_version, 2);
  EXPECT_EQ(plain.module_version, 5);
  EXPECT_EQ(plain.event_base_version, 1);
  EXPECT_EQ(plain.event_version, 1);
  EXPECT_EQ(plain.factory, Failure::kNone);
  EXPECT_EQ(plain.create_event, Failure::kNone);

  // 2147483647 is the largest 32-bit signed number and must be accepted; one more is refused
  // below.
  const Variant changed =
      ParseVariant("build-configuration=1,module-version=-4,event-version=2147483647,factory=null,create-event=throw");
  EXPECT_EQ(changed.build_configuration, 1);
  EXPECT_EQ(changed.module_version, -4);
  EXPECT_EQ(changed.event_version, 2147483647);
  EXPECT_EQ(changed.factory, Failure::kNull);
  EXPECT_EQ(changed.create_event, Failure::kThrow);
  EXPECT_EQ(changed.base_version, 1);
  EXPECT_EQ(changed.ifc_version, 2);
}

TEST(Variant, UnreadableSettingsNameTheirItem) {
  struct Case {
    const char* setting;
    const char* named;
  };
  const Case cases[] = {
      {"module-version", "no NAME=VALUE in \"module-version\""},
      {"module-version=", "not a 32-bit number in \"module-version=\""},
      {"module-version=4x", "not a 32-bit number in \"module-version=4x\""},
      {"module-version=2147483648", "not a 32-bit number in \"module-version=2147483648\""},
      {"factory=maybe", "neither throw nor null in \"factory=maybe\""},
      {"colour=red", "unknown name in \"colour=red\""},
      {"factory=null,,event-version=2", "no NAME=VALUE in \"\""},
  };
  for (const Case& c : cases) {
    try {
      ParseVariant(c.setting);
      // Without this line a setting that is wrongly accepted would pass unnoticed, since the only
      // comparison sits in the catch block.
      ADD_FAILURE() << c.setting << ": no exception";
    } catch (const std::invalid_argument& unreadable) {
      EXPECT_EQ(std::string(unreadable.what()), std::string("EVENT_MANAGER_ZORBEL_VARIANT: ") + c.named) << c.setting;
    }
  }
}

}  // namespace
}  // namespace vtx::event_manager::zorbel::detail
