// The real locale port of this platform against the table of Windows' answers (see
// locale_names_table.h): under Wine the system's GetLocaleInfoA, natively the ICU backend.

#include "platform/locale_port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "locale_names_table.h"
#include "platform/backends.h"

#if !defined(_WIN32)
#include <unicode/uloc.h>
#endif

namespace vtx::platform {
namespace {

// The name as the port answers it, or "" when it fails.
std::string NameOf(Lcid locale, std::uint32_t type) {
  char buffer[100] = {};
  int written = 0;
  if (RealBackends().locale->GetLocaleInfoA(locale, type, buffer, sizeof buffer, written) != kErrorSuccess) return {};
  EXPECT_GT(written, 0);
  EXPECT_EQ(buffer[written - 1], '\0') << "answer for " << locale << " without its NUL";
  return buffer;
}

TEST(LocalePort, AnswersWindowsNamesForEveryRowOfTheTable) {
  for (const test::LocaleNamesRow& row : test::kLocaleNames) {
    const std::string language = NameOf(row.lcid, kLocaleSIso639LangName);
    const std::string country = NameOf(row.lcid, kLocaleSIso3166CtryName);
    char lcid[16];
    std::snprintf(lcid, sizeof lcid, "0x%04X", static_cast<unsigned>(row.lcid));
    // On a mismatch, the row as this platform would write it.
    EXPECT_TRUE(language == row.language && country == row.country)
        << "this platform: {" << lcid << ", \"" << language << "\", \"" << country << "\"}";
  }
}

// The names are kept once looked up; threads asking at once, each for the whole table from
// another starting row (so first lookups of one id race, and unknown ids are kept as unknown),
// all get Windows' answers, on every round.
TEST(LocalePort, ConcurrentLookupsAllAnswerTheTable) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  constexpr std::size_t kRows = std::size(test::kLocaleNames);
  std::latch start(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < kRows; ++i) {
          const test::LocaleNamesRow& row = test::kLocaleNames[(i + t * 7) % kRows];
          if (NameOf(row.lcid, kLocaleSIso639LangName) != row.language ||
              NameOf(row.lcid, kLocaleSIso3166CtryName) != row.country)
            ++wrong[t];
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(LocalePort, UnknownLocalesAreInvalidParameters) {
  char buffer[100];
  int written = -7;
  EXPECT_EQ(RealBackends().locale->GetLocaleInfoA(0x1234, kLocaleSIso639LangName, buffer, sizeof buffer, written),
            kErrorInvalidParameter);
  EXPECT_EQ(written, -7);
}

TEST(LocalePort, SizeQueriesAndShortBuffersFollowTheWindowsCall) {
  LocalePort& locale = *RealBackends().locale;
  int written = 0;
  ASSERT_EQ(locale.GetLocaleInfoA(0x0464, kLocaleSIso639LangName, nullptr, 0, written), kErrorSuccess);
  EXPECT_EQ(written, 4);  // "fil" and its NUL

  char buffer[4] = {'x', 'x', 'x', 'x'};
  written = -7;
  EXPECT_EQ(locale.GetLocaleInfoA(0x0464, kLocaleSIso639LangName, buffer, 3, written), kErrorInsufficientBuffer);
  EXPECT_EQ(written, -7);
  ASSERT_EQ(locale.GetLocaleInfoA(0x0464, kLocaleSIso639LangName, buffer, 4, written), kErrorSuccess);
  EXPECT_EQ(written, 4);
  EXPECT_STREQ(buffer, "fil");
}

#if !defined(_WIN32)
// Windows answers the current locale's names for the default aliases; here ICU's default locale
// is the current one.
TEST(LocalePort, DefaultAliasesAnswerTheProcessLocale) {
  const std::string previous = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("fr_CA", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  for (const Lcid alias : {0x0000u, 0x0400u, 0x0800u}) {
    EXPECT_EQ(NameOf(alias, kLocaleSIso639LangName), "fr") << alias;
    EXPECT_EQ(NameOf(alias, kLocaleSIso3166CtryName), "CA") << alias;
  }
  uloc_setDefault(previous.c_str(), &status);
}
#endif

}  // namespace
}  // namespace vtx::platform
