/*
 * Checks the short names of editions: the known codes give distinct names of ASCII letters in at
 * most two words, and codes around them or at the extremes give an empty text.
 */
#include "translation/edition_name.h"

#include <gtest/gtest.h>

#include <set>

namespace vtx::event_manager::google_analytics {
namespace {

TEST(EditionShortName, TheFiveEditionsHaveDistinctShortAsciiNames) {
  std::set<std::string> names;
  for (const std::int32_t edition : {1, 2, 3, 12, 14}) {
    const std::string name = EditionShortName(edition);
    ASSERT_FALSE(name.empty()) << edition;
    // Counts one more than the spaces, so "A B" is 2.
    int words = 1;
    for (const char c : name) {
      EXPECT_TRUE(c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << name;
      if (c == ' ') ++words;
    }
    EXPECT_LE(words, 2) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 5u);
}

TEST(EditionShortName, EveryOtherCodeIsTheEmptyText) {
  for (const std::int32_t edition : {0, 4, 13, -1, 15, 2147483647}) EXPECT_EQ(EditionShortName(edition), "") << edition;
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
