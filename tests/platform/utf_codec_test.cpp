#include "platform/portable/utf_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"
#include "utf_cases.h"

namespace vtx::platform {
namespace {

// Through the backend's entry points, so the Windows run checks the real calls against the
// same table.
std::u16string ToWide(const std::string& text) {
  const int size = Utf8ToWide(text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  EXPECT_EQ(Utf8ToWide(text.data(), static_cast<int>(text.size()), out.data(), size), size);
  return out;
}

std::string ToUtf8(const std::u16string& text) {
  const int size = WideToUtf8(text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::string out(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), size), size);
  return out;
}

TEST(UtfCodec, Utf8ToWideTable) {
  for (const test::Utf8Case& c : test::Utf8Cases()) EXPECT_EQ(ToWide(c.input), c.expected) << c.comment;
}

TEST(UtfCodec, WideToUtf8Table) {
  for (const test::Utf16Case& c : test::Utf16Cases()) EXPECT_EQ(ToUtf8(c.input), c.expected) << c.comment;
}

TEST(UtfCodec, RefusesWhatTheSystemRefuses) {
  char narrow[8];
  char16_t wide[8];
  // A buffer too small for the whole result fails rather than cutting a character.
  EXPECT_EQ(portable::WideToUtf8(u"\u00E9", 1, narrow, 1), 0);
  EXPECT_EQ(portable::Utf8ToWide("\xF0\x9F\x98\x80", 4, wide, 1), 0);
  // Negative lengths: the callers count the NUL themselves.
  EXPECT_EQ(portable::WideToUtf8(u"abc", -1, nullptr, 0), 0);
  EXPECT_EQ(portable::Utf8ToWide("abc", -1, nullptr, 0), 0);
  EXPECT_EQ(portable::Utf8ToWide(nullptr, 3, nullptr, 0), 0);
  // Nothing to convert.
  EXPECT_EQ(portable::Utf8ToWide("", 0, nullptr, 0), 0);
}

}  // namespace
}  // namespace vtx::platform
