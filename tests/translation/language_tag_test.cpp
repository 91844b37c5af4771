// MakeLanguageTag with a fake settings library (once resolved, it stays for the process, like the
// real one) and the real locale names of the platform, or a scripted locale port for the answers
// the system does not give on demand.

#include "translation/language_tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_settings.h"
#include "platform/backends.h"

namespace vtx::event_manager::google_analytics {
namespace {

// The fake setting outlives a single test, so it is cleared both before and after; otherwise a
// language set in one test would decide the tag in the next.
class LanguageTagTest : public ::testing::Test {
 protected:
  void SetUp() override { test::FakeSettings() = {}; }
  void TearDown() override { test::FakeSettings() = {}; }

  // Declared before scope, which is given its address: members are destroyed in reverse order, so
  // the scope ends while the library still exists.
  test::FakeSettingsLibrary settings_library;
  platform::ScopedBackends scope{platform::Backends{.modules = &settings_library}};
};

TEST_F(LanguageTagTest, TheEngineLanguageFromTheSettingsInTheSystemsNames) {
  const struct {
    std::optional<std::int32_t> engine_language;
    std::uint32_t status;
    std::string expected;
    const char* comment;
  } cases[] = {
      {1036, 0, "fr-FR", "French"},
      {1033, 0, "en-US", "English, United States"},
      {std::nullopt, 1168, "en-US", "no value: the id stays 1033"},
      {0x0411, 0, "ja-JP", "Japanese"},
      {0x0464, 0, "fil-PH", "a three-letter language"},
      {0x0C0A, 0, "es-ES", "Spanish, modern sort"},
      {1031, 13, "de-DE", "a failure status with a value written: the value is used"},
      {0x1234, 0, "", "a locale the system does not know"},
      {-1, 0, "", "a negative id"},
  };
  for (const auto& c : cases) {
    test::FakeSettings() = {c.engine_language, c.status};
    EXPECT_EQ(MakeLanguageTag(), c.expected) << c.comment;
  }
}

TEST_F(LanguageTagTest, NothingIsCachedBetweenCalls) {
  test::FakeSettings().engine_language = 1036;
  EXPECT_EQ(MakeLanguageTag(), "fr-FR");
  // Only the setting changes, while the library is already bound by the call above. The second tag
  // can differ only if the id is read again.
  test::FakeSettings().engine_language = 1040;
  EXPECT_EQ(MakeLanguageTag(), "it-IT");
}

// A locale port whose two answers are scripted: the text written and the count answered.
class ScriptedLocale final : public platform::LocalePort {
 public:
  struct Answer {
    platform::Status status = platform::kErrorSuccess;
    std::string bytes;  // written into the buffer, NULs included as given
    int count = 0;
  };
  Answer language;
  Answer country;

  platform::Status GetLocaleInfoA(platform::Lcid locale, std::uint32_t type, char* data, int size,
                                  int& written) override {
    EXPECT_EQ(locale, 1033u);
    EXPECT_EQ(size, 100);
    // Any type but the language name gets the country's answer. A failed answer returns before the
    // buffer or written is touched.
    const Answer& answer = type == platform::kLocaleSIso639LangName ? language : country;
    if (answer.status != platform::kErrorSuccess) return answer.status;
    // The copy stops at the 100 bytes of the caller's buffer, but the count is passed on as
    // scripted: with 101 nothing is overrun and the caller still has to reject the count.
    std::memcpy(data, answer.bytes.data(), std::min<std::size_t>(answer.bytes.size(), 100));
    written = answer.count;
    return platform::kErrorSuccess;
  }
};

TEST_F(LanguageTagTest, PartialAnswersOfTheSystem) {
  using namespace std::string_literals;
  using Answer = ScriptedLocale::Answer;
  // The s suffix keeps the NUL, so the text is three bytes long and agrees with the count of 3,
  // which includes that NUL.
  const Answer en{0, "en\0"s, 3};
  const Answer us{0, "US\0"s, 3};
  const Answer failed{platform::kErrorInvalidParameter, "", 0};
  // The dash comes with the language, so it stays when only the country fails. For the bytes e,
  // NUL, n, NUL and a count of 4, the text ends at the first NUL: e, the dash and US give e-US.
  const struct {
    Answer language;
    Answer country;
    std::string expected;
    const char* comment;
  } cases[] = {
      {en, us, "en-US", "both names"},
      {failed, us, "US", "the language fails: the country alone, no -"},
      {en, failed, "en-", "the country fails: the language and -"},
      {failed, failed, "", "both fail"},
      {{0, "en"s, 2}, us, "en-US", "a count without its NUL: all the bytes counted"},
      {{0, "e\0n\0"s, 4}, us, "e-US", "a NUL before the last byte: the text up to it"},
      {{0, "en\0"s, 101}, us, "US", "a count above the buffer's size is no answer"},
      {{0, "en\0"s, 0}, us, "US", "neither is a count of 0"},
  };
  for (const auto& c : cases) {
    ScriptedLocale locale;
    locale.language = c.language;
    locale.country = c.country;
    platform::ScopedBackends locale_scope(platform::Backends{.locale = &locale});
    EXPECT_EQ(MakeLanguageTag(), c.expected) << c.comment;
  }
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
