// A process whose settings library is missing at first. Its own program: once the library has
// been found it stays bound for the life of the process.

#include <gtest/gtest.h>

#include "fake_settings.h"
#include "platform/backends.h"
#include "translation/language_tag.h"

namespace vtx::event_manager::google_analytics {
namespace {

TEST(LanguageTagWithoutSettings, IsEnglishUnitedStatesUntilTheLibraryAppears) {
  test::FakeSettingsLibrary settings_library;
  settings_library.present = false;
  platform::ScopedBackends scope(platform::Backends{.modules = &settings_library});
  test::FakeSettings().engine_language = 1036;

  EXPECT_EQ(MakeLanguageTag(), "en-US");
  EXPECT_EQ(MakeLanguageTag(), "en-US");

  // A missing library is looked for again on the next hit.
  settings_library.present = true;
  EXPECT_EQ(MakeLanguageTag(), "fr-FR");
  EXPECT_EQ(settings_library.loads, 1);
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
