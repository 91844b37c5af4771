/*
 * Holds the text-to-integer conversions to tables of inputs, each row naming a value or the kind
 * of refusal. The strict forms throw invalid_argument where no number can be read and out_of_range
 * where it does not fit. The forms with a fallback run over the same signed tables, so they must
 * fall back exactly where the strict ones throw, while LeadingInt64 stops at the limits instead.
 */
#include "config_text/number_conversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace vtx {
namespace {

enum class Outcome { kValue, kInvalid, kOutOfRange };

template <class T>
struct ConversionCase {
  std::u16string text;
  Outcome outcome;
  // Read only when the outcome is kValue; the 0 in the other rows is a filler.
  T value;
  const char* comment;
};

// Neither of the two exception types derives from the other, so a conversion that throws the wrong
// one fails the row.
template <class T, class Convert>
void Check(const ConversionCase<T>& c, Convert convert) {
  switch (c.outcome) {
    case Outcome::kValue: EXPECT_EQ(convert(c.text), c.value) << c.comment; break;
    case Outcome::kInvalid: EXPECT_THROW(convert(c.text), std::invalid_argument) << c.comment; break;
    case Outcome::kOutOfRange: EXPECT_THROW(convert(c.text), std::out_of_range) << c.comment; break;
  }
}

TEST(NumberConversion, StrictUnsigned32) {
  // The range is checked on the digits before the sign is applied: -4294967295 fits and gives 2^32
  // - 4294967295 = 1, while -4294967296 is refused although it would be 0 modulo 2^32.
  const ConversionCase<std::uint32_t> cases[] = {
      {u" 42", Outcome::kValue, 42, "leading blank"},
      {u"\t\r\n+7", Outcome::kValue, 7, "other white space and a plus sign"},
      {u"123abc", Outcome::kValue, 123, "what follows the digits is ignored"},
      {u"4294967295", Outcome::kValue, 4294967295u, "the largest"},
      {u"-1", Outcome::kValue, 4294967295u, "minus negates modulo 2^32"},
      {u"-4294967295", Outcome::kValue, 1, "the largest negated"},
      {u"0000000000004294967295", Outcome::kValue, 4294967295u, "leading zeros do not count"},
      {u"", Outcome::kInvalid, 0, "empty"},
      {u"abc", Outcome::kInvalid, 0, "letters"},
      {u"-", Outcome::kInvalid, 0, "a sign alone"},
      {u"+-1", Outcome::kInvalid, 0, "two signs"},
      {u"- 1", Outcome::kInvalid, 0, "a blank after the sign"},
      {u"\u0661", Outcome::kInvalid, 0, "only ASCII digits are digits"},
      {u"4294967296", Outcome::kOutOfRange, 0, "2^32"},
      {u"-4294967296", Outcome::kOutOfRange, 0, "2^32 negated"},
      {u"99999999999999999999999", Outcome::kOutOfRange, 0, "beyond 64 bits"},
  };
  for (const auto& c : cases) Check(c, StrictUInt32);
}

TEST(NumberConversion, StrictSigned32) {
  // The limit depends on the sign: 2147483648 fits only with a minus. Eleven digits must be
  // refused, not cut to 32 bits, which would turn 12345678901 into -539222987. The fallback -77
  // used below is no row's value, so it cannot pass for a converted number.
  const ConversionCase<std::int32_t> cases[] = {
      {u" 12", Outcome::kValue, 12, "leading blank"},
      {u"12abc", Outcome::kValue, 12, "trailing letters"},
      {u"-2147483648", Outcome::kValue, std::numeric_limits<std::int32_t>::min(), "the smallest"},
      {u"2147483647", Outcome::kValue, 2147483647, "the largest"},
      {u"2147483648", Outcome::kOutOfRange, 0, "one above"},
      {u"-2147483649", Outcome::kOutOfRange, 0, "one below"},
      {u"12345678901", Outcome::kOutOfRange, 0, "eleven digits"},
      {u"abc", Outcome::kInvalid, 0, "letters"},
      {u"", Outcome::kInvalid, 0, "empty"},
  };
  for (const auto& c : cases) Check(c, StrictInt32);
  // Without exceptions: the same value, or the fallback where the strict form throws.
  for (const auto& c : cases)
    EXPECT_EQ(Int32Or(c.text, -77), c.outcome == Outcome::kValue ? c.value : std::int32_t{-77}) << c.comment;
}

TEST(NumberConversion, StrictSigned64) {
  // The value decides, not the length: both rows with twenty leading zeros have 39 digits, yet
  // only one fits. 2^64 is there because a sum that wraps at 64 bits would end at 0 and look
  // valid.
  const ConversionCase<std::int64_t> cases[] = {
      {u"12345678901", Outcome::kValue, 12345678901, "eleven digits"},
      {u"-9223372036854775808", Outcome::kValue, std::numeric_limits<std::int64_t>::min(), "the smallest"},
      {u"9223372036854775807", Outcome::kValue, std::numeric_limits<std::int64_t>::max(), "the largest"},
      {u"000000000000000000009223372036854775807", Outcome::kValue, std::numeric_limits<std::int64_t>::max(),
       "twenty leading zeros before the largest"},
      {u"000000000000000000009223372036854775808", Outcome::kOutOfRange, 0, "twenty leading zeros before one above"},
      {u"9223372036854775808", Outcome::kOutOfRange, 0, "one above"},
      {u"-9223372036854775809", Outcome::kOutOfRange, 0, "one below"},
      {u"18446744073709551616", Outcome::kOutOfRange, 0, "2^64"},
      {u"x1", Outcome::kInvalid, 0, "a letter first"},
  };
  for (const auto& c : cases) Check(c, StrictInt64);
  // Without exceptions: the same value, or the fallback where the strict form throws.
  for (const auto& c : cases)
    EXPECT_EQ(Int64Or(c.text, -77), c.outcome == Outcome::kValue ? c.value : std::int64_t{-77}) << c.comment;
}

TEST(NumberConversion, LeadingDigits64NeverThrows) {
  // Each row expects a value, so an exception fails the test. Text without digits gives 0, which a
  // caller cannot tell from a real zero.
  const ConversionCase<std::int64_t> cases[] = {
      {u"abc", Outcome::kValue, 0, "letters"},
      {u"", Outcome::kValue, 0, "empty"},
      {u"-5abc", Outcome::kValue, -5, "sign, digit and letters"},
      {u" 1699999999", Outcome::kValue, 1699999999, "a time item"},
      {u"99999999999999999999", Outcome::kValue, std::numeric_limits<std::int64_t>::max(), "too large: the limit"},
      {u"-99999999999999999999", Outcome::kValue, std::numeric_limits<std::int64_t>::min(), "too small: the limit"},
  };
  for (const auto& c : cases) Check(c, LeadingInt64);
}

}  // namespace
}  // namespace vtx
