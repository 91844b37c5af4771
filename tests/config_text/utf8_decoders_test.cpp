// The two UTF-8 decoders, the portable codec (the posix backend's to_wide) and the ini reader's
// decoding in runs and pieces, on random short texts rich in ill-formed sequences: both must give
// the same answer, and that answer must be the reference's, one U+FFFD for each maximal subpart.
// The reference is ICU on Linux and MultiByteToWideChar on Windows; under Wine each difference
// of the system's must be one of Wine's rules (tests/support/wine_utf8.h).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "wine_utf8.h"
#else
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#endif

#include "config_text/ini_text.h"
#include "platform/portable/utf_codec.h"

namespace vtx {
namespace {

// Bytes at the edges of every range a decoder tells apart, ASCII that ends runs and lines among
// them; the rest of the bytes are drawn at random.
constexpr std::uint8_t kEdgeBytes[] = {'a',  '\n', '=',  0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                       0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                       0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFE, 0xFF};

constexpr int kTexts = 200000;
constexpr std::size_t kLongestText = 12;
constexpr int kMaxReported = 20;

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char cell[4];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", byte);
    out += cell;
  }
  return out;
}

std::string Hex(const std::u16string& units) {
  std::string out;
  char cell[6];
  for (const char16_t unit : units) {
    std::snprintf(cell, sizeof cell, "%04X ", static_cast<unsigned>(unit));
    out += cell;
  }
  return out;
}

std::u16string Portable(std::span<const std::uint8_t> bytes) {
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  const int size = platform::portable::Utf8ToWide(text, length, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  if (size > 0) platform::portable::Utf8ToWide(text, length, out.data(), size);
  return out;
}

#if defined(_WIN32)
std::u16string System(std::span<const std::uint8_t> bytes) {
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
  if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, text, length, reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}
#else
// ICU's conversion with U+FFFD as the substitute, which replaces each maximal subpart.
std::u16string Icu(std::span<const std::uint8_t> bytes) {
  std::u16string out(bytes.size(), u'\0');  // no more units than bytes
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length,
                       reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()), 0xFFFD,
                       nullptr, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(static_cast<std::size_t>(length));
  return out;
}
#endif

TEST(Utf8Decoders, AgreeWithEachOtherAndTheReferenceOnRandomTexts) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> length_of(0, kLongestText);
  std::uniform_int_distribution<std::size_t> edge_of(0, sizeof kEdgeBytes - 1);
  std::uniform_int_distribution<int> byte_of(0, 255);
  std::bernoulli_distribution edge(0.75);
  int failures = 0;
  int ill_formed = 0;
#if defined(_WIN32)
  const bool wine = test::RunningUnderWine();
  int wines = 0;
#endif
  std::uint8_t text[kLongestText];
  for (int n = 0; n < kTexts && failures < kMaxReported; ++n) {
    const std::size_t length = length_of(random);
    for (std::size_t i = 0; i < length; ++i)
      text[i] = edge(random) ? kEdgeBytes[edge_of(random)] : static_cast<std::uint8_t>(byte_of(random));
    const std::span<const std::uint8_t> bytes(text, length);

    const std::u16string codec = Portable(bytes);
#if defined(_WIN32)
    const std::u16string system = System(bytes);
    const bool reference_agrees =
        system == codec || (wine && system == test::WineUtf8ToWide(std::string(bytes.begin(), bytes.end())));
    if (system != codec && reference_agrees) ++wines;
    const char* reference_name = "the system";
    const std::u16string& reference = system;
#else
    const std::u16string reference = Icu(bytes);
    const bool reference_agrees = reference == codec;
    const char* reference_name = "ICU";
#endif
    if (codec.find(u'\uFFFD') != std::u16string::npos) ++ill_formed;
    bool agree = reference_agrees;
    std::string report;
    for (const std::size_t piece : {std::size_t{1} << 30, std::size_t{4}, std::size_t{5}, std::size_t{7}}) {
      const std::u16string ini = detail::DecodeUtf8InPieces(bytes, piece);
      if (ini != codec) {
        agree = false;
        report += ", ini reader in pieces of " + std::to_string(piece) + ": " + Hex(ini);
      }
    }
    if (!agree) {
      ++failures;
      ADD_FAILURE() << Hex(bytes) << ": codec " << Hex(codec) << ", " << reference_name << " " << Hex(reference)
                    << report;
    }
  }
  // The texts are what they are meant to be: mostly ill-formed, so that the decoders' handling
  // of ill-formed input is what they compare.
  EXPECT_GT(ill_formed, kTexts / 2);
#if defined(_WIN32)
  if (wine) {
    EXPECT_GT(wines, 0) << "no difference of Wine's: the texts no longer reach its rules";
    RecordProperty("wine_differences", wines);
  }
#endif
}

}  // namespace
}  // namespace vtx
