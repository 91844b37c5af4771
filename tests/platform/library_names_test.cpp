#include "platform/library_names.h"

#include <gtest/gtest.h>

namespace vtx::platform {
namespace {

TEST(LinuxLibraryName, MapsWindowsFileNames) {
  struct Case {
    const char* windows;
    const char* linux_name;
  };
  const Case cases[] = {
      {"event_manager_zorbel.dll", "libevent_manager_zorbel.so"},
      {"vtxProperty.DLL", "libvtxProperty.so"},                  // suffix in any case
      {"/opt/x/gamification.dll", "/opt/x/libgamification.so"},  // the folder stays
      {"C:\\x\\gamification.dll", "C:\\x\\libgamification.so"},
      {"libgamification.so", "libgamification.so"},  // already a Linux name
      {".dll", ".dll"},                              // nothing before the suffix: left alone
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LinuxLibraryName(c.windows), c.linux_name) << c.windows;
}

}  // namespace
}  // namespace vtx::platform
